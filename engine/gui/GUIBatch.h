// CGUIBatch: gathers the GUI's consecutive screen triangles and lines into one draw per run of shared state.
#pragma once

#include <vector>

#include "core/Renderer.h"

// Pieces are kept until the state they need changes, the primitive kind changes or the outermost
// End, and then drawn as one triangle list or line list with the same vertices in the same order:
// the rasteriser sees the same triangles and lines and writes the same pixels, with a fraction of
// the draws. Between the outermost Begin and End every state change of the pieces' draws goes
// through the batch, so pending pieces are drawn with the state they were added under. Outside a
// scope there is no renderer: pieces and state requests are dropped.
class CGUIBatch {
public:
    // Opens a scope on renderer (kept until the outermost End; not owned). Nested scopes share
    // the outermost one's renderer. Nothing is known of the device's state at the outermost Begin.
    void Begin(CRenderer* renderer);
    // Closes a scope; the outermost one draws what is pending.
    void End();

    // Vertex format 5 and both texture stages unbound; nothing when the batch set them already.
    void Untextured_Set();
    // Binds texture id (a texture-list id) on stage 0; nothing when the batch bound it already.
    void Texture_Set(unsigned id);

    // A strip of count T_Vertex_PDT1 (count - 2 triangles, counted in the renderer's PolyCount).
    void Strip_Add(const T_Vertex_PDT1* vertices, unsigned count);
    // lines pairs of T_Vertex_PDT1, as a line list.
    void Lines_Add(const T_Vertex_PDT1* vertices, unsigned lines);
    // A fan is drawn at once, after what is pending: the rasteriser splits a four-vertex fan its
    // own way, which a triangle list would not reproduce.
    void Fan_Draw(T_Vertex_PDT1* vertices, unsigned count);

    // Draws what is pending as one draw.
    void Flush();

private:
    static constexpr unsigned STATE_UNKNOWN = ~0u;
    CRenderer* m_Renderer = nullptr;
    int m_Depth = 0;
    D3DPRIMITIVETYPE m_Type = D3DPT_TRIANGLELIST; // kind of the pending vertices
    std::vector<T_Vertex_PDT1> m_Vertices;        // pending triangle-list or line-list vertices
    unsigned m_Texture0 = STATE_UNKNOWN;          // stage 0 as bound by the batch
    bool m_Untextured = false;                    // format 5 and stage 1 unbound, set by the batch

    void Kind_Use(D3DPRIMITIVETYPE type);
};
