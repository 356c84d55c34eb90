// SDL's emscripten backend sizes the drawing buffer as CSS size times this ratio. The game
// chooses it (Module.qmDrawingRatio, from src/platform/window/window_web.cpp: capped, and
// lowered while the frames run long), never above the browser's own ratio, so a zoomed-out
// page still draws no more pixels than it shows.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var device = window.devicePixelRatio || 1;
    return Module.qmDrawingRatio ? Math.min(Module.qmDrawingRatio, device) : device;
  },
});
