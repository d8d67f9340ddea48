// The OpenGL device's generated vertex programs, compiled once per state key and kept for the device's life.
#pragma once

#include "d3d9/GLVertexProgram.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

class CGLStateCache;

struct T_GLProgram {
    GLuint Name = 0;
    std::unique_ptr<GLint[]> Location;    // per entry of the uniform table, -1 when the program has no use for it
    uint32_t Version[GROUP_COUNT] = {};   // uniform group versions this program holds (0: none yet)
    uint32_t Changes = 0;                 // the device's change count when they were last brought up to date
};

// Needs the device's GL context current from construction to destruction.
class CGLProgramCache {
public:
    ~CGLProgramCache();
    // The program for key, built on first use; null (reported on stderr once per key) when GL refuses it.
    T_GLProgram* Program(const T_VertexProgramKey& key);
    // Uploads the groups whose version differs from what program holds (nothing when changes is the count
    // it last saw); each glUniform counts as a state call.
    void Uniforms_Upload(T_GLProgram* program, const T_VertexUniforms& values, const uint32_t* versions,
                         uint32_t changes, CGLStateCache* cache);
    size_t Size() const { return m_Programs.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<T_GLProgram>> m_Programs; // by key bytes
};
