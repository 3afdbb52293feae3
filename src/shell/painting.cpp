#include "shell/painting.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtk/gtk.h>

#include <string_view>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace tes::shell {
namespace {

constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// "on" or "off" overrides the compositing choice below, to compare the two on one machine.
constexpr const char* kCompositing = "TESSARIN_COMPOSITING";

// The EGL display on the same window system as GTK's, or none.
EGLDisplay egl_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return EGL_NO_DISPLAY;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
#endif
  return EGL_NO_DISPLAY;
}

// True when Mesa names its software driver for the display; false for a GPU or when unknown.
bool gl_is_software() {
  EGLDisplay display = egl_display();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
  bool software = false;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  auto driver_name = reinterpret_cast<PFNEGLGETDISPLAYDRIVERNAMEPROC>(eglGetProcAddress("eglGetDisplayDriverName"));
  if (extensions && std::string_view(extensions).contains("EGL_MESA_query_driver") && driver_name) {
    const char* name = driver_name(display);
    software = name && (std::string_view(name) == "swrast" || std::string_view(name) == "kms_swrast");
  }
  eglTerminate(display);
  return software;
}

}  // namespace

bool choose_painting() {
  bool software = gl_is_software();
  if (software && !g_getenv(kCpuPainting)) g_setenv(kCpuPainting, "1", FALSE);
  return software;
}

void choose_compositing(WebKitSettings* settings, bool software_gl) {
  const char* chosen = g_getenv(kCompositing);
  bool off = software_gl;
  if (chosen && std::string_view(chosen) == "on") off = false;
  if (chosen && std::string_view(chosen) == "off") off = true;
  if (off) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tes::shell
