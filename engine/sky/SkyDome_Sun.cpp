// CSkyDome: sun position from the time of day and the analytic daylight sky colour (Perez distribution).
#include "sky/SkyDome.h"

#include <cmath>
#include <cstring>

namespace {

// One Perez coefficient set A..E as linear functions of the turbidity: {slope, offset} per coefficient.
struct PerezLine {
    float Slope, Offset;
};
constexpr PerezLine PEREZ_LUMINANCE[5] = {
    {0.17872f, -1.46303f}, {-0.3554f, 0.42749f}, {-0.02266f, 5.32505f}, {0.12064f, -2.57705f}, {-0.06696f, 0.37027f}};
constexpr PerezLine PEREZ_CHROMA_X[5] = {
    {-0.01925f, -0.25922f}, {-0.06651f, 0.00081f}, {-0.00041f, 0.21247f}, {-0.06409f, -0.89887f}, {-0.00325f, 0.04517f}};
constexpr PerezLine PEREZ_CHROMA_Y[5] = {
    {-0.01669f, -0.26078f}, {-0.09495f, 0.00921f}, {-0.00792f, 0.21023f}, {-0.04405f, -1.65369f}, {-0.01092f, 0.05291f}};

void Perez_Coefficients(const PerezLine (&lines)[5], double turbidity, float* out)
{
    for (int i = 0; i < 5; i++)
        out[i] = float(lines[i].Slope * turbidity + lines[i].Offset);
}

// F(theta, gamma) = (1 + A e^(B / cos theta)) (1 + C e^(D gamma) + E cos^2 gamma), with cos gamma given
// as the caller computed it once for all three coefficient sets.
double Perez_Function(const float* c, double cosTheta, double gamma, double cosGamma)
{
    return (1.0 + c[0] * exp(c[1] / cosTheta)) * (1.0 + c[2] * exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

// 255 (1 - e^(-v / divisor)), clamped to 0..255 and truncated; NaN (from turbidities far outside the
// model's range) gives 0.
uint32_t Sky_Channel(double value, float reciprocalDivisor)
{
    const double c = 255.0 * (1.0 - exp(-value * reciprocalDivisor));
    if (!(c > 0.0))
        return 0;
    if (c > 255.0)
        return 255;
    return uint32_t(c);
}

// What the colour of every direction shares for one sun and turbidity: the zenith values and the Perez
// normalisers F(0, theta_s). Computed once per Sun_Update instead of once per vertex.
struct SkyFrame {
    bool Night;
    double SunZenith, SinSun, CosSun, SunAzimuth;
    double Yz, xz, yz;               // zenith luminance and chromaticities
    double NormY, Normx, Normy;      // F(0, theta_s) of each coefficient set
    const float *CoeffY, *Coeffx, *Coeffy;
};

SkyFrame Sky_Frame(const CSkyDome& sky)
{
    SkyFrame f = {};
    f.Night = sky.SunVector[2] < -0.33f;
    const double T = sky.Turbidity;
    const double ts = sky.SunZenith;
    const double ts2 = ts * ts, ts3 = ts2 * ts;
    const double chi = (4.0f / 9.0f - T * (1.0f / 120.0f)) * (M_PI - 2.0 * ts);
    f.Yz = ((4.0453f * T - 4.9710f) * tan(chi) - 0.2155f * T + 2.4192f) * 1000.0;
    f.xz = T * (0.06377f * ts2 - 0.02903f * ts3 - 0.03202f * ts + 0.00394f) +
           T * T * (0.00165f * ts3 - 0.00375f * ts2 + 0.00209f * ts) +
           (0.11693f * ts3 - 0.21196f * ts2 + 0.06052f * ts + 0.25886f);
    f.yz = T * (0.0897f * ts2 - 0.04214f * ts3 - 0.04153f * ts + 0.00516f) +
           T * T * (0.00275f * ts3 - 0.0061f * ts2 + 0.00317f * ts) +
           (0.15346f * ts3 - 0.26756f * ts2 + 0.0667f * ts + 0.26688f);
    f.SunZenith = ts;
    f.SinSun = sin(ts);
    f.CosSun = cos(ts);
    f.SunAzimuth = sky.SunAzimuth;
    f.CoeffY = sky.PerezLuminance;
    f.Coeffx = sky.PerezChromaX;
    f.Coeffy = sky.PerezChromaY;
    f.NormY = Perez_Function(f.CoeffY, 1.0, ts, f.CosSun);
    f.Normx = Perez_Function(f.Coeffx, 1.0, ts, f.CosSun);
    f.Normy = Perez_Function(f.Coeffy, 1.0, ts, f.CosSun);
    return f;
}

uint32_t Sky_Color(const SkyFrame& f, T_Vector3D direction)
{
    constexpr uint32_t BLACK = 0xFF000000;
    if (f.Night)
        return BLACK;
    // Sky-model axes have z up: world (x, y, z) is model (-z, x, y).
    double w[3] = {-double(direction.z), double(direction.x), double(direction.y)};
    const double length = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (!(length > 0.0))
        return BLACK;
    for (double& c : w)
        c /= length;
    if (w[2] < 0.0)
        return BLACK;

    const double theta = acos(w[2]);
    const double phi = atan2(w[1], w[0]);
    const double cosTheta = cos(theta);
    const double cosSunGamma = cos(f.SunAzimuth - phi) * sin(theta) * f.SinSun + cosTheta * f.CosSun;
    const double gamma = cosSunGamma > 1.0 ? 0.0 : cosSunGamma < -1.0 ? M_PI : acos(cosSunGamma);
    const double cosGamma = cos(gamma);

    const double Y = f.Yz * Perez_Function(f.CoeffY, cosTheta, gamma, cosGamma) / f.NormY;
    const double x = f.xz * Perez_Function(f.Coeffx, cosTheta, gamma, cosGamma) / f.Normx;
    const double y = f.yz * Perez_Function(f.Coeffy, cosTheta, gamma, cosGamma) / f.Normy;

    const double X = (Y / y) * x;
    const double Z = (Y / y) * (1.0 - x - y);

    const uint32_t R = Sky_Channel(3.240479f * X - 1.53715f * Y - 0.498535f * Z, 1.0f / 14500.0f);
    const uint32_t G = Sky_Channel(-0.969256f * X + 1.875992f * Y + 0.041556f * Z, 1.0f / 15500.0f);
    const uint32_t B = Sky_Channel(0.055648f * X - 0.204043f * Y + 1.057311f * Z, 1.0f / 15000.0f);
    return BLACK | R << 16 | G << 8 | B;
}

bool Vertex_SamePosition(const T_Vertex_PD& a, const T_Vertex_PD& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void CSkyDome::Set_SunByTime(float hour, float minute)
{
    const double J = 180.0;                 // day of the year
    const double latitude = 10.0 * M_PI / 180.0;
    const double t = hour + minute / 60.0 + 0.170 * sin(4.0 * M_PI * (J - 80.0) / 373.0) -
                     0.129 * sin(2.0 * M_PI * (J - 8.0) / 355.0) - 2.4;
    const double delta = 0.4093 * sin(2.0 * M_PI * (J - 81.0) / 368.0);
    const double hourAngle = M_PI * t / 12.0;

    const double zenith =
        M_PI / 2.0 - asin(sin(latitude) * sin(delta) - cos(latitude) * cos(delta) * cos(hourAngle));
    const double azimuth = -atan2(-cos(delta) * sin(hourAngle),
                                  -(cos(latitude) * sin(delta) + sin(latitude) * cos(delta) * cos(hourAngle)));
    SunZenith = float(zenith);
    SunAzimuth = float(azimuth);
    double v[3] = {sin(zenith) * cos(azimuth), sin(zenith) * sin(azimuth), cos(zenith)};
    const double length = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; i++)
        SunVector[i] = float(v[i] / length);
}

T_Vector3D CSkyDome::Get_SunDir() { return {SunVector[1], SunVector[2], -SunVector[0]}; }

void CSkyDome::Set_Turbolence(float turbidity)
{
    Turbidity = turbidity;
    Perez_Coefficients(PEREZ_LUMINANCE, turbidity, PerezLuminance);
    Perez_Coefficients(PEREZ_CHROMA_X, turbidity, PerezChromaX);
    Perez_Coefficients(PEREZ_CHROMA_Y, turbidity, PerezChromaY);
}

uint32_t CSkyDome::skycolor(T_Vector3D direction) { return Sky_Color(Sky_Frame(*this), direction); }

void CSkyDome::Sun_Update()
{
    if (!DomeVertices)
        return;
    // Neighbouring rings share their circle (the B of a pair is the A of the pair 121 vertices on) and
    // the zenith ring is one point: a vertex at the very position of one already coloured gets its colour.
    const SkyFrame frame = Sky_Frame(*this);
    for (uint32_t i = 0; i < DomeVertexCount; i++) {
        T_Vertex_PD& v = DomeVertices[i];
        if (i >= 121 && Vertex_SamePosition(v, DomeVertices[i - 121]))
            v.Color = DomeVertices[i - 121].Color;
        else if (i >= 2 && Vertex_SamePosition(v, DomeVertices[i - 2]))
            v.Color = DomeVertices[i - 2].Color;
        else
            v.Color = Sky_Color(frame, {v.x, v.y, v.z});
    }
    if (!DomeBuffer)
        return;
    void* data = nullptr;
    if (FAILED(DomeBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    memcpy(data, DomeVertices, DomeVertexCount * sizeof(T_Vertex_PD));
    DomeBuffer->Unlock();
}
