import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The bundle is served by the desktop shell from tessarin://localhost/index.html;
// relative asset paths keep it loadable from any base.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // The UI library and the canvas library each get their own preloaded chunk.
        codeSplitting: {
          groups: [
            { name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/].*\.[cm]?js$/ },
            { name: "xyflow", test: /node_modules[\\/]@xyflow[\\/].*\.[cm]?js$/ },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    restoreMocks: true,
    setupFiles: ["src/test/setup.ts"],
  },
});
