// CGUIBatch: pending pieces, the state the batch has set, and the one draw per run.
#include "gui/GUIBatch.h"

void CGUIBatch::Begin(CRenderer* renderer)
{
    if (m_Depth++ > 0)
        return;
    m_Renderer = renderer;
    m_Texture0 = STATE_UNKNOWN;
    m_Untextured = false;
}

void CGUIBatch::End()
{
    if (m_Depth == 0 || --m_Depth > 0)
        return;
    Flush();
    m_Renderer = nullptr;
}

void CGUIBatch::Untextured_Set()
{
    if (m_Untextured && m_Texture0 == TEXTURE_CLEAR)
        return;
    Flush();
    if (!m_Renderer)
        return;
    m_Renderer->VertexFormat_Set(5);
    m_Renderer->Texture_Set(0, TEXTURE_CLEAR);
    m_Renderer->Texture_Set(1, TEXTURE_CLEAR);
    m_Untextured = true;
    m_Texture0 = TEXTURE_CLEAR;
}

void CGUIBatch::Texture_Set(unsigned id)
{
    if (m_Texture0 == id)
        return;
    Flush();
    if (!m_Renderer)
        return;
    m_Renderer->Texture_Set(0, id);
    m_Texture0 = id;
}

void CGUIBatch::Kind_Use(D3DPRIMITIVETYPE type)
{
    if (m_Type != type)
        Flush();
    m_Type = type;
}

void CGUIBatch::Strip_Add(const T_Vertex_PDT1* vertices, unsigned count)
{
    if (!vertices || count < 3)
        return;
    Kind_Use(D3DPT_TRIANGLELIST);
    // The strip's triangles with first-vertex order kept: (0, 1, 2), (1, 3, 2), (2, 3, 4), ...
    for (unsigned i = 2; i < count; ++i) {
        const bool odd = (i & 1) != 0;
        m_Vertices.push_back(vertices[i - 2]);
        m_Vertices.push_back(vertices[odd ? i : i - 1]);
        m_Vertices.push_back(vertices[odd ? i - 1 : i]);
    }
}

void CGUIBatch::Lines_Add(const T_Vertex_PDT1* vertices, unsigned lines)
{
    if (!vertices || lines == 0)
        return;
    Kind_Use(D3DPT_LINELIST);
    m_Vertices.insert(m_Vertices.end(), vertices, vertices + 2 * lines);
}

void CGUIBatch::Fan_Draw(T_Vertex_PDT1* vertices, unsigned count)
{
    Flush();
    if (!m_Renderer || !m_Renderer->D3DDevice || !vertices || count < 3)
        return;
    m_Renderer->Draw_TriangleFan(vertices, count, sizeof(T_Vertex_PDT1));
}

void CGUIBatch::Flush()
{
    if (m_Vertices.empty())
        return;
    if (m_Renderer && m_Renderer->D3DDevice) {
        const bool lines = m_Type == D3DPT_LINELIST;
        const UINT primitives = static_cast<UINT>(m_Vertices.size() / (lines ? 2 : 3));
        m_Renderer->D3DDevice->DrawPrimitiveUP(m_Type, primitives, m_Vertices.data(), sizeof(T_Vertex_PDT1));
        if (!lines)
            m_Renderer->PolyCount += primitives;
    }
    m_Vertices.clear();
}
