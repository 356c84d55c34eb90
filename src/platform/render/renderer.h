#pragma once
// The renderer (step 6 of the frame): draws every camera's view of the world into the window,
// the level camera first and the UI camera over it, then presents. Game code never sees it;
// the app layer creates it and adds it to the engine; the window system tells it of device
// resets.
//
// Headless runs (tests, the command line) use SDL's dummy video driver and the software
// renderer: nothing is shown, but frames are drawn all the same and can be written to PNG.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/sprite_geometry.h"

namespace engine {

class CanvasText;

struct RenderOptions {
    bool headless = false;  // dummy video driver and software renderer, no window shown
    int width = 1280;       // window size in pixels
    int height = 720;
    std::string title = "Quillmarsh";
    bool vsync = true;  // ignored headless
};

// What the last frame drew, for tests and benchmarks.
struct RenderStats {
    int drawCalls = 0;  // SDL_RenderGeometry (and other draw) calls issued
    int batches = 0;    // StaticSpriteBatcher meshes drawn
    int sprites = 0;    // single sprites (all kinds) drawn outside batches
    int texts = 0;      // text meshes and canvas labels drawn
    int lines = 0;      // line renderers drawn
    // The frame's draws differ from the last ones sent (in a window, only then is it sent and
    // presented); false for a screen at rest.
    bool changed = true;
};

// What a frame sent to SDL, in order: screen clears and screen-space triangle meshes, each mesh
// one draw call of one texture (nullptr: untextured). Benchmarks replay it through raw SDL to
// measure what the drawing alone costs.
struct DrawCommand {
    void* texture = nullptr;  // the SDL_Texture
    bool clear = false;       // a clear to clearColor; no geometry
    Color clearColor;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;  // indices relative to firstVertex
};
struct DrawList {
    std::vector<MeshVertex> vertices;  // screen pixels, y down
    std::vector<int> indices;
    std::vector<DrawCommand> commands;
    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

class Renderer : public ScreenSystem {
  public:
    // Opens the window (or the headless surface) and the SDL renderer; an error names what SDL
    // refused. The engine is only referenced; the renderer must be removed from it (or the
    // engine destroyed) before the renderer goes.
    static Result<std::unique_ptr<Renderer>> create(Engine& engine, const RenderOptions& options);

    // Switches between a window and desktop fullscreen (F11).
    virtual void toggleFullscreen() = 0;
    // The window's size in window coordinates (not pixels on a high-density screen); the
    // drawable size without a window.
    virtual Vec2 windowSize() const { return screenSize(); }
    // The graphics device lost its textures (some drivers do on a reset); they are made again
    // when next drawn.
    virtual void devicesReset() = 0;
    // Draws the world as it stands now, without presenting, and writes it as a PNG file. The
    // picture is the one a frame drawn twice at this moment shows, whether or not the frames
    // before it were drawn.
    virtual Status saveScreenshot(const std::filesystem::path& file) = 0;
    // Off: render() draws nothing while the engine's frames go on; saveScreenshot still draws.
    // For a picture of one moment whose earlier frames nobody sees (on by default).
    virtual void setDrawFrames(bool on) = 0;
    virtual bool drawFrames() const = 0;
    // Writes the frame render() last drew, as it was drawn, as a PNG file (headless; a window
    // keeps no frame once it is shown).
    virtual Status saveLastFrame(const std::filesystem::path& file) = 0;
    // What the last frame (render or screenshot) drew.
    virtual const RenderStats& lastFrameStats() const = 0;
    // What the last frame that drew sent to SDL, as it was sent.
    virtual const DrawList& lastDrawList() const = 0;
    // The next frame is sent and presented even if it draws what the last one did (the window
    // was uncovered or its picture lost).
    virtual void redrawNext() = 0;
    // The SDL_Renderer, for benchmarks that replay lastDrawList() through SDL itself.
    virtual void* nativeRenderer() const = 0;
    // The debug view (F4): the sprites, batches and lines the level camera (tagged "MainCamera")
    // draws are tinted with colorFromText of their root object's name, so every element, the
    // vehicle and each pivot stand apart; texts and the other cameras keep their colours.
    virtual void setNameTint(bool on) = 0;
    virtual bool nameTint() const = 0;
    // The size (world units, unscaled by its object) a CanvasText is drawn at on a camera
    // showing pixelsPerUnit screen pixels a unit: its lines after fitting to its fitWidth.
    virtual Vec2 canvasTextSize(const CanvasText& text, float pixelsPerUnit) = 0;
};

}  // namespace engine
