// GLSL vertex programs that compute Direct3D 9's fixed-function vertex formulas.
#include "d3d9/GLVertexProgram.h"

namespace {
std::string Number(unsigned n) { return std::to_string(n); }

// A material colour: the vertex colour its source names where the vertex has it, else the material's.
std::string Material_Colour(const T_VertexProgramKey& key, unsigned which)
{
    if (key.MaterialSource[which] == D3DMCS_COLOR1 && key.Diffuse)
        return "diffuseIn";
    if (key.MaterialSource[which] == D3DMCS_COLOR2 && key.Specular)
        return "specularIn";
    return "uMaterial[" + Number(which) + "]";
}

void Lighting_Add(const T_VertexProgramKey& key, std::string* s)
{
    std::string& out = *s;
    // Without normals only the ambient and emissive terms remain.
    out += key.Normal ? "    vec3 N = uNormalMatrix * gl_Normal;\n" : "    vec3 N = vec3(0.0);\n";
    if (key.Normalize)
        out += "    N = normalize(N);\n";
    out += "    vec4 Cd = " + Material_Colour(key, 0) + ", Ca = " + Material_Colour(key, 1) + ";\n";
    out += "    vec4 Cs = " + Material_Colour(key, 2) + ", Ce = " + Material_Colour(key, 3) + ";\n";
    out += "    vec3 ambient = uAmbient.rgb, diffuse = vec3(0.0), specular = vec3(0.0);\n";
    if (key.SpecularLight)
        out += key.LocalViewer ? "    vec3 V = normalize(-eye.xyz);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
    for (unsigned i = 0; i < key.LightCount; ++i) {
        const std::string n = "[" + Number(i) + "]";
        out += "    {\n";
        if (key.LightType[i] == D3DLIGHT_DIRECTIONAL) {
            out += "        vec3 L = uLightDirection" + n + ";\n        float f = 1.0;\n";
        } else {
            // Attenuation 1 / (a0 + a1 d + a2 d^2) within Range, nothing beyond it.
            out += "        vec3 toLight = uLightPosition" + n + " - eye.xyz;\n";
            out += "        float d = length(toLight);\n        vec3 L = toLight / max(d, 1e-30);\n";
            out += "        vec4 a = uLightAttenuation" + n + ";\n";
            out += "        float f = d <= a.w ? 1.0 / (a.x + a.y * d + a.z * d * d) : 0.0;\n";
            if (key.LightType[i] == D3DLIGHT_SPOT) {
                // Full inside Theta, nothing outside Phi, ((rho - cos phi/2) / (cos theta/2 - cos phi/2))^Falloff
                // between, rho the cosine between the spot's axis and the way from the light to the vertex.
                out += "        vec3 cone = uLightSpot" + n + ";\n";
                out += "        float rho = dot(uLightDirection" + n + ", L);\n";
                out += "        f *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0 : "
                       "pow((rho - cone.y) / (cone.x - cone.y), cone.z);\n";
            }
        }
        out += "        ambient += f * uLightAmbient" + n + ".rgb;\n";
        out += "        float NL = dot(N, L);\n        if (NL > 0.0) {\n";
        out += "            diffuse += f * NL * uLightDiffuse" + n + ".rgb;\n";
        if (key.SpecularLight) {
            out += "            float NH = dot(N, normalize(V + L));\n";
            out += "            if (NH > 0.0)\n";
            out += "                specular += f * pow(NH, uPower.x) * uLightSpecular" + n + ".rgb;\n";
        }
        out += "        }\n    }\n";
    }
    out += "    gl_FrontColor = vec4(clamp(Ce.rgb + Ca.rgb * ambient + Cd.rgb * diffuse, 0.0, 1.0), Cd.a);\n";
    if (key.SpecularOut)
        out += "    gl_FrontSecondaryColor = vec4(clamp(Cs.rgb * specular, 0.0, 1.0), specularIn.a);\n";
}

void Fog_Add(const T_VertexProgramKey& key, std::string* s)
{
    std::string& out = *s;
    switch (key.Fog) {
    case FOG_VERTEX: {
        out += key.RangeFog ? "    float fogDepth = length(eye.xyz);\n" : "    float fogDepth = eye.z;\n";
        const char* factor = key.FogMode == D3DFOG_EXP    ? "exp(-uFog.z * fogDepth)"
                             : key.FogMode == D3DFOG_EXP2 ? "exp(-(uFog.z * fogDepth) * (uFog.z * fogDepth))"
                                                          : "(uFog.y - fogDepth) / (uFog.y - uFog.x)";
        out += std::string("    gl_FogFragCoord = clamp(") + factor + ", 0.0, 1.0);\n";
        break;
    }
    case FOG_SPECULAR: out += "    gl_FogFragCoord = specularIn.a;\n"; break;
    case FOG_TABLE_W: out += "    gl_FogFragCoord = clip.w;\n"; break;
    case FOG_TABLE_Z: out += "    gl_FogFragCoord = clip.z / clip.w;\n"; break;
    default: break;
    }
}

void Points_Add(const T_VertexProgramKey& key, std::string* s)
{
    std::string& out = *s;
    out += key.PointSize ? "    float size = aPointSize;\n" : "    float size = uPointSize.x;\n";
    // Size 0 draws nothing: the point is moved out of the clip volume.
    out += "    if (size <= 0.0)\n        gl_Position = vec4(0.0, 0.0, -2.0, 1.0);\n";
    if (key.PointScale && !key.Transformed) {
        // viewport height * size * sqrt(1 / (A + B d + C d^2)), d the eye distance.
        out += "    float De = length(eye.xyz);\n";
        out += "    size = uPointLimits.z * size * sqrt(1.0 / (uPointSize.y + uPointSize.z * De + uPointSize.w * De * De));\n";
    }
    out += "    gl_PointSize = clamp(size, uPointLimits.x, uPointLimits.y);\n";
}

void Texture_Add(const T_VertexProgramKey& key, std::string* s)
{
    std::string& out = *s;
    for (unsigned unit = 0; unit < key.Units; ++unit) {
        const std::string u = Number(unit);
        const unsigned set = key.TexSet[unit];
        if (set >= GL_PROGRAM_UNITS) {
            out += "    gl_TexCoord[" + u + "] = vec4(0.0, 0.0, 0.0, 1.0);\n";
            continue;
        }
        const std::string coords = "gl_MultiTexCoord" + Number(set);
        const unsigned count = key.Transformed ? 0 : key.TexCount[unit];
        if (count == 0) {
            out += "    gl_TexCoord[" + u + "] = vec4(" + coords + ".xyz, 1.0);\n";
            continue;
        }
        // The set's n coordinates followed by a 1 go through the matrix; count outputs are kept and, projected,
        // divided by the last of them.
        const unsigned n = key.TexSize[unit];
        const char* input = n == 1 ? ".x, 1.0, 0.0, 0.0)" : n == 2 ? ".xy, 1.0, 0.0)" : n == 3 ? ".xyz, 1.0)" : ")";
        out += "    {\n        vec4 t = uTexture[" + u + "] * vec4(" + coords + input + ";\n";
        static const char* const KEPT[5] = {"", "t.x, 0.0, 0.0", "t.xy, 0.0", "t.xyz", "t.xyz"};
        static const char* const LAST[5] = {"", "t.x", "t.y", "t.z", "t.w"};
        out += "        gl_TexCoord[" + u + "] = vec4(" + KEPT[count] + ", " +
               (key.TexProjected[unit] ? LAST[count] : "1.0") + ");\n    }\n";
    }
}
} // namespace

std::string VertexProgram_Source(const T_VertexProgramKey& key)
{
    std::string out = "#version 120\n";
    out += "uniform mat4 uWorldView, uProjection, uWorldViewProjection;\nuniform mat3 uNormalMatrix;\n";
    out += "uniform vec4 uOffset;\n";
    if (key.Lighting) {
        out += "uniform vec4 uAmbient, uPower;\nuniform vec4 uMaterial[4];\n";
        if (key.LightCount) {
            const std::string n = "[" + Number(key.LightCount) + "]";
            out += "uniform vec4 uLightDiffuse" + n + ", uLightSpecular" + n + ", uLightAmbient" + n +
                   ", uLightAttenuation" + n + ";\n";
            out += "uniform vec3 uLightPosition" + n + ", uLightDirection" + n + ", uLightSpot" + n + ";\n";
        }
    }
    out += "uniform vec3 uFog;\nuniform vec4 uPointSize;\nuniform vec3 uPointLimits;\n";
    out += "uniform mat4 uTexture[" + Number(GL_PROGRAM_UNITS) + "];\n";
    out += "attribute vec4 aSpecular;\nattribute float aPointSize;\n\nvoid main()\n{\n";
    out += key.Diffuse ? "    vec4 diffuseIn = gl_Color;\n" : "    vec4 diffuseIn = vec4(1.0);\n";
    out += key.Specular ? "    vec4 specularIn = aSpecular;\n" : "    vec4 specularIn = vec4(0.0);\n";
    const char* depth = key.ClipControl ? "clip.z" : "2.0 * clip.z - clip.w";
    if (key.Transformed) {
        // Pixels of the render target to the viewport's NDC (uOffset: scale, offset), then times w = 1 / rhw
        // so that colours and coordinates interpolate with perspective.
        out += "    float w = gl_Vertex.w > 0.0 ? 1.0 / gl_Vertex.w : 1.0;\n";
        out += "    vec4 clip = vec4(gl_Vertex.xy * uOffset.xy + uOffset.zw, gl_Vertex.z, 1.0) * w;\n";
        out += "    vec4 eye = clip;\n";
        out += std::string("    gl_Position = vec4(clip.xy, ") + depth + ", clip.w);\n";
        out += "    gl_FrontColor = diffuseIn;\n";
        if (key.SpecularOut)
            out += "    gl_FrontSecondaryColor = specularIn;\n";
    } else {
        // The frame is drawn top row first: y is negated; uOffset.xy puts pixel centres on whole coordinates.
        const bool eye = key.Lighting || key.Fog == FOG_VERTEX || key.PointScale || key.ClipPlanes;
        if (eye)
            out += "    vec4 eye = uWorldView * gl_Vertex;\n    vec4 clip = uProjection * eye;\n";
        else
            out += "    vec4 clip = uWorldViewProjection * gl_Vertex;\n";
        out += std::string("    gl_Position = vec4(clip.x + clip.w * uOffset.x, clip.w * uOffset.y - clip.y, ") +
               depth + ", clip.w);\n";
        if (key.ClipPlanes)
            out += "    gl_ClipVertex = eye;\n";
        if (key.Lighting) {
            Lighting_Add(key, &out);
        } else {
            out += "    gl_FrontColor = diffuseIn;\n";
            if (key.SpecularOut)
                out += "    gl_FrontSecondaryColor = specularIn;\n";
        }
    }
    Fog_Add(key, &out);
    if (key.Points)
        Points_Add(key, &out);
    Texture_Add(key, &out);
    out += "}\n";
    return out;
}
