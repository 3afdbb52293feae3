import { describe, expect, it } from "vitest";
import {
  fileBadge,
  fileExtension,
  fileIconKind,
  fileNameOf,
  hasOfficeThumbnail,
  isMarkdownFile,
  mediaKindOf,
  previewKindOf,
} from "./fileKinds";
import { fileStem, withGraphExtension } from "./fileStem";

describe("file kinds", () => {
  it.each([
    // path, extension, badge, media kind, preview kind, icon
    ["photo.JPG?size=2", "JPG", "JPG", "image", "image", "image"],
    ["https://x.org/a.b/file#frag.png", "", "FILE", null, "other", "file"],
    ["C:\\docs\\.bashrc", "", "FILE", null, "other", "file"],
    ["report.final.xlsx", "xlsx", "XLSX", null, "office", "spreadsheet"],
    ["archive.backup", "backup", "BACKU", null, "other", "file"],
    ["pic.heic", "heic", "HEIC", "image", "other", "file"],
    ["data.csv", "csv", "CSV", null, "text", "spreadsheet"],
    ["notes.md", "md", "MD", null, "text", "document"],
    ["paper.pdf", "pdf", "PDF", null, "pdf", "document"],
    ["old.ppt", "ppt", "PPT", null, "office", "presentation"],
    ["song.flac", "flac", "FLAC", "audio", "other", "file"],
    ["clip.webm", "webm", "WEBM", "video", "other", "file"],
    ["a.tar.gz", "gz", "GZ", null, "other", "archive"],
  ])("%s", (path, ext, badge, media, preview, icon) => {
    expect(fileExtension(path)).toBe(ext);
    expect(fileBadge(path)).toBe(badge);
    expect(mediaKindOf(path)).toBe(media);
    expect(previewKindOf(path)).toBe(preview);
    expect(fileIconKind(path)).toBe(icon);
  });

  it("tells office files with thumbnails and Markdown files apart", () => {
    expect(["a.docx", "a.XLSM", "a.doc", "a.pdf"].map(hasOfficeThumbnail)).toEqual([true, true, false, false]);
    expect(["a.md", "a.MDX", "a.markdown", "a.txt"].map(isMarkdownFile)).toEqual([true, true, true, false]);
  });

  it.each([
    ["/files/My%20File.pdf", "My File.pdf"],
    ["https://x.org/r%C3%A9sum%C3%A9.pdf?dl=1", "résumé.pdf"],
    ["/files/bad%E9.txt", "bad%E9.txt"],
    ["/files/50%.txt", "50%.txt"],
    ["C:\\a\\b.txt#x", "b.txt"],
  ])("the display name of %s is %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it("proposes safe file stems and adds the graph extension", () => {
    expect(fileStem("a/b:c")).toBe("a_b_c");
    expect(fileStem('\\/:*?"<>|')).toBe("_________");
    expect(fileStem("   ")).toBe("My Graph");
    expect(fileStem("", "graph")).toBe("graph");
    expect(withGraphExtension("x")).toBe("x.tessarin");
    expect(withGraphExtension("x.tessarin")).toBe("x.tessarin");
    expect(withGraphExtension("x.TESSARIN")).toBe("x.TESSARIN.tessarin");
  });
});
