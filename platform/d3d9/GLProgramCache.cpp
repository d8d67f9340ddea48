// Compiling, caching and feeding the OpenGL device's generated vertex programs.
#include "d3d9/GLProgramCache.h"
#include "d3d9/GLDeviceInternal.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
enum T_UniformKind { UNIFORM_VEC3, UNIFORM_VEC4, UNIFORM_MAT3, UNIFORM_MAT4 };

struct T_UniformEntry {
    const char* Name;
    T_UniformGroup Group;
    T_UniformKind Kind;
    GLsizei Count;
    size_t Offset; // into T_VertexUniforms
};

#define UNIFORM_AT(member) offsetof(T_VertexUniforms, member)
const T_UniformEntry UNIFORMS[] = {
    {"uWorldView", GROUP_TRANSFORM, UNIFORM_MAT4, 1, UNIFORM_AT(Transform.WorldView)},
    {"uProjection", GROUP_TRANSFORM, UNIFORM_MAT4, 1, UNIFORM_AT(Transform.Projection)},
    {"uWorldViewProjection", GROUP_TRANSFORM, UNIFORM_MAT4, 1, UNIFORM_AT(Transform.WorldViewProjection)},
    {"uNormalMatrix", GROUP_TRANSFORM, UNIFORM_MAT3, 1, UNIFORM_AT(Transform.Normal)},
    {"uOffset", GROUP_TRANSFORM, UNIFORM_VEC4, 1, UNIFORM_AT(Transform.Offset)},
    {"uAmbient", GROUP_MATERIAL, UNIFORM_VEC4, 1, UNIFORM_AT(Material.Ambient)},
    {"uMaterial", GROUP_MATERIAL, UNIFORM_VEC4, 4, UNIFORM_AT(Material.Colour)},
    {"uPower", GROUP_MATERIAL, UNIFORM_VEC4, 1, UNIFORM_AT(Material.Power)},
    {"uLightDiffuse", GROUP_LIGHTS, UNIFORM_VEC4, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Diffuse)},
    {"uLightSpecular", GROUP_LIGHTS, UNIFORM_VEC4, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Specular)},
    {"uLightAmbient", GROUP_LIGHTS, UNIFORM_VEC4, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Ambient)},
    {"uLightAttenuation", GROUP_LIGHTS, UNIFORM_VEC4, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Attenuation)},
    {"uLightPosition", GROUP_LIGHTS, UNIFORM_VEC3, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Position)},
    {"uLightDirection", GROUP_LIGHTS, UNIFORM_VEC3, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Direction)},
    {"uLightSpot", GROUP_LIGHTS, UNIFORM_VEC3, GL_PROGRAM_LIGHTS, UNIFORM_AT(Lights.Spot)},
    {"uFog", GROUP_FOG, UNIFORM_VEC3, 1, UNIFORM_AT(Fog.Params)},
    {"uPointSize", GROUP_POINT, UNIFORM_VEC4, 1, UNIFORM_AT(Point.Size)},
    {"uPointLimits", GROUP_POINT, UNIFORM_VEC3, 1, UNIFORM_AT(Point.Limits)},
    {"uTexture", GROUP_TEXTURE, UNIFORM_MAT4, GL_PROGRAM_UNITS, UNIFORM_AT(Texture.Matrix)},
};
#undef UNIFORM_AT
constexpr size_t UNIFORM_COUNT = sizeof(UNIFORMS) / sizeof(UNIFORMS[0]);

std::string Log_Read(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint Program_Build(const std::string& source)
{
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "d3d9: vertex program does not compile: %s\n%s", Log_Read(shader, false).c_str(),
                     source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glBindAttribLocation(program, GL_ATTRIBUTE_SPECULAR, "aSpecular");
    glBindAttribLocation(program, GL_ATTRIBUTE_POINTSIZE, "aPointSize");
    glLinkProgram(program);
    glDeleteShader(shader); // flagged; freed with the program
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "d3d9: vertex program does not link: %s\n", Log_Read(program, true).c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace

CGLProgramCache::~CGLProgramCache()
{
    for (auto& entry : m_Programs)
        if (entry.second)
            glDeleteProgram(entry.second->Name);
}

T_GLProgram* CGLProgramCache::Program(const T_VertexProgramKey& key)
{
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    auto found = m_Programs.find(bytes);
    if (found != m_Programs.end())
        return found->second.get();
    std::unique_ptr<T_GLProgram> program;
    if (const GLuint name = Program_Build(VertexProgram_Source(key))) {
        program = std::make_unique<T_GLProgram>();
        program->Name = name;
        program->Location = std::make_unique<GLint[]>(UNIFORM_COUNT);
        for (size_t i = 0; i < UNIFORM_COUNT; ++i)
            program->Location[i] = glGetUniformLocation(name, UNIFORMS[i].Name);
    }
    return (m_Programs[bytes] = std::move(program)).get();
}

void CGLProgramCache::Uniforms_Upload(T_GLProgram* program, const T_VertexUniforms& values, const uint32_t* versions,
                                      uint32_t changes, CGLStateCache* cache)
{
    if (program->Changes == changes)
        return;
    program->Changes = changes;
    const auto* base = reinterpret_cast<const unsigned char*>(&values);
    for (size_t i = 0; i < UNIFORM_COUNT; ++i) {
        const T_UniformEntry& u = UNIFORMS[i];
        const GLint location = program->Location[i];
        if (program->Version[u.Group] == versions[u.Group] || location < 0)
            continue;
        const auto* v = reinterpret_cast<const float*>(base + u.Offset);
        switch (u.Kind) {
        case UNIFORM_VEC3: glUniform3fv(location, u.Count, v); break;
        case UNIFORM_VEC4: glUniform4fv(location, u.Count, v); break;
        case UNIFORM_MAT3: glUniformMatrix3fv(location, u.Count, GL_FALSE, v); break;
        case UNIFORM_MAT4: glUniformMatrix4fv(location, u.Count, GL_FALSE, v); break;
        }
        ++cache->Calls;
    }
    for (unsigned g = 0; g < GROUP_COUNT; ++g)
        program->Version[g] = versions[g];
}
