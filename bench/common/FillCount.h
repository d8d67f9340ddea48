// Fill counting for the frame benchmarks: a device that forwards every call to the OpenGL device and
// counts, with an occlusion query around each draw, the pixels it writes (GL_SAMPLES_PASSED: every
// rasterised pixel of a draw without depth test, those that pass it otherwise).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

// Each draw override hands its forwarded call to Count, which runs it inside the occlusion query
// and appends one T_FillDraw to Draws. SetFVF and SetStreamSource also keep a copy of what they
// forward, because Count needs the format and buffer to describe the draw. BeginScene empties the
// list, so a frame's draws stay readable after its EndScene and Present. The rest passes through
// unchanged, and a GL context must be current from construction to destruction.
struct T_FillDraw {
    D3DPRIMITIVETYPE Type;
    // The count as the draw call gave it: for a point list these are points, which Fill_Report
    // leaves out of its triangle totals.
    UINT Primitives;
    DWORD Fvf;
    // Kept without AddRef: Fill_Pass only compares the address with the sky's and terrain's
    // buffers.
    IDirect3DVertexBuffer9* Stream; // null for the UP draws
    bool DepthTest, Blend;
    // An opaque quad over the whole 800 x 600 target without depth test gives 480,000, which
    // Fill_Report prints as 1.00 screens; overdraw adds up, so a frame can exceed one screen.
    uint64_t Pixels;
};

class CFillCountDevice : public IDirect3DDevice9 {
public:
    // Takes no reference on inner, which must outlive this object. One query serves all draws,
    // since Count reads each result before the next query begins.
    explicit CFillCountDevice(IDirect3DDevice9* inner) : m_Inner(inner) { glGenQueries(1, &m_Query); }
    ~CFillCountDevice() override { glDeleteQueries(1, &m_Query); }

    std::vector<T_FillDraw> Draws; // this frame's, in drawing order

    // The counts are constant and Release never deletes, so the device can be a local variable, as
    // it is in Fill_Report.
    DWORD AddRef() override { return 1; }
    DWORD Release() override { return 1; } // owned by the benchmark, the inner device by the renderer

    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override { return m_Inner->SetRenderState(s, v); }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return m_Inner->GetRenderState(s, v); }
    HRESULT SetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE t, DWORD v) override
    {
        return m_Inner->SetTextureStageState(st, t, v);
    }
    HRESULT GetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override
    {
        return m_Inner->GetTextureStageState(st, t, v);
    }
    HRESULT SetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) override { return m_Inner->SetSamplerState(s, t, v); }
    HRESULT GetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD* v) override
    {
        return m_Inner->GetSamplerState(s, t, v);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override { return m_Inner->SetTransform(s, m); }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override { return m_Inner->GetTransform(s, m); }
    HRESULT SetLight(DWORD i, const D3DLIGHT9* l) override { return m_Inner->SetLight(i, l); }
    HRESULT GetLight(DWORD i, D3DLIGHT9* l) override { return m_Inner->GetLight(i, l); }
    HRESULT LightEnable(DWORD i, BOOL e) override { return m_Inner->LightEnable(i, e); }
    HRESULT GetLightEnable(DWORD i, BOOL* e) override { return m_Inner->GetLightEnable(i, e); }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override { return m_Inner->SetMaterial(m); }
    HRESULT GetMaterial(D3DMATERIAL9* m) override { return m_Inner->GetMaterial(m); }
    HRESULT SetClipPlane(DWORD i, const float* p) override { return m_Inner->SetClipPlane(i, p); }
    HRESULT GetClipPlane(DWORD i, float* p) override { return m_Inner->GetClipPlane(i, p); }
    HRESULT SetViewport(const D3DVIEWPORT9* v) override { return m_Inner->SetViewport(v); }
    HRESULT GetViewport(D3DVIEWPORT9* v) override { return m_Inner->GetViewport(v); }
    HRESULT SetTexture(DWORD s, IDirect3DBaseTexture9* t) override { return m_Inner->SetTexture(s, t); }
    HRESULT GetTexture(DWORD s, IDirect3DBaseTexture9** t) override { return m_Inner->GetTexture(s, t); }
    HRESULT SetFVF(DWORD f) override
    {
        // Remembered for Count; it starts at 0, so a draw's format is known only once it has been
        // set through this object.
        m_Fvf = f;
        return m_Inner->SetFVF(f);
    }
    HRESULT GetFVF(DWORD* f) override { return m_Inner->GetFVF(f); }
    HRESULT SetStreamSource(UINT s, IDirect3DVertexBuffer9* b, UINT o, UINT st) override
    {
        // Setting a null buffer clears the copy too, so a later draw is not credited to a buffer
        // that is no longer bound.
        m_Stream = b;
        return m_Inner->SetStreamSource(s, b, o, st);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* b) override { return m_Inner->SetIndices(b); }
    HRESULT CreateVertexBuffer(UINT l, DWORD u, DWORD f, D3DPOOL p, IDirect3DVertexBuffer9** b, HANDLE* s) override
    {
        return m_Inner->CreateVertexBuffer(l, u, f, p, b, s);
    }
    HRESULT CreateIndexBuffer(UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DIndexBuffer9** b, HANDLE* s) override
    {
        return m_Inner->CreateIndexBuffer(l, u, f, p, b, s);
    }
    HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture9** t,
                          HANDLE* s) override
    {
        return m_Inner->CreateTexture(w, h, l, u, f, p, t, s);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, UINT start, UINT count) override
    {
        // The lambda may capture the parameters by reference because Count runs it before
        // returning.
        return Count(t, count, m_Stream, [&] { return m_Inner->DrawPrimitive(t, start, count); });
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE t, INT base, UINT minIndex, UINT n, UINT start, UINT count) override
    {
        return Count(t, count, m_Stream,
                     [&] { return m_Inner->DrawIndexedPrimitive(t, base, minIndex, n, start, count); });
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE t, UINT count, const void* data, UINT stride) override
    {
        // Null rather than m_Stream: the vertices come from the caller's memory, and m_Stream may
        // still name the buffer of an earlier draw.
        return Count(t, count, nullptr, [&] { return m_Inner->DrawPrimitiveUP(t, count, data, stride); });
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE t, UINT minIndex, UINT n, UINT count, const void* indices,
                                   D3DFORMAT format, const void* data, UINT stride) override
    {
        return Count(t, count, nullptr, [&] {
            return m_Inner->DrawIndexedPrimitiveUP(t, minIndex, n, count, indices, format, data, stride);
        });
    }
    HRESULT Clear(DWORD n, const D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override
    {
        // Clears run outside any query, so their pixels are not in the totals.
        return m_Inner->Clear(n, r, f, c, z, s);
    }
    HRESULT BeginScene() override
    {
        // With several BeginScene calls in a frame, only the draws after the last one remain.
        Draws.clear();
        return m_Inner->BeginScene();
    }
    HRESULT EndScene() override { return m_Inner->EndScene(); }
    HRESULT Present(const RECT* s, const RECT* d, HWND w, const RGNDATA* r) override
    {
        return m_Inner->Present(s, d, w, r);
    }

private:
    HRESULT Count(D3DPRIMITIVETYPE type, UINT count, IDirect3DVertexBuffer9* stream, const std::function<HRESULT()>& draw)
    {
        DWORD depth = 0, blend = 0;
        // Asked of the inner device at each draw, so states set before this object was put in
        // place are seen as well.
        m_Inner->GetRenderState(D3DRS_ZENABLE, &depth);
        m_Inner->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        glBeginQuery(GL_SAMPLES_PASSED, m_Query);
        const HRESULT result = draw();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 pixels = 0;
        // GL_QUERY_RESULT waits until the GPU has finished the draw. This stall on every draw
        // distorts frame times, so Fill_Report runs before the timed loop.
        glGetQueryObjectui64v(m_Query, GL_QUERY_RESULT, &pixels);
        // A failed draw is listed too, and its result still goes back to the caller.
        Draws.push_back({type, count, m_Fvf, stream, depth != 0, blend != 0, pixels});
        return result;
    }

    IDirect3DDevice9* m_Inner;
    GLuint m_Query = 0;
    DWORD m_Fvf = 0;
    IDirect3DVertexBuffer9* m_Stream = nullptr;
};
