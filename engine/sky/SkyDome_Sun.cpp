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

// F(theta, gamma) = (1 + A e^(B / cos theta)) (1 + C e^(D gamma) + E cos^2 gamma).
double Perez_Function(const float* c, double cosTheta, double gamma)
{
    const double cosGamma = cos(gamma);
    return (1.0 + c[0] * exp(c[1] / cosTheta)) * (1.0 + c[2] * exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

// Zenith value times the Perez ratio against the zenith: F(theta, gamma) / F(0, theta_s).
double Perez_Value(const float* c, double zenithValue, double cosTheta, double gamma, double sunZenith)
{
    return zenithValue * Perez_Function(c, cosTheta, gamma) / Perez_Function(c, 1.0, sunZenith);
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

uint32_t CSkyDome::skycolor(T_Vector3D direction)
{
    constexpr uint32_t BLACK = 0xFF000000;
    if (SunVector[2] < -0.33f)
        return BLACK;

    const double T = Turbidity;
    const double ts = SunZenith;
    const double ts2 = ts * ts, ts3 = ts2 * ts;
    const double chi = (4.0f / 9.0f - T * (1.0f / 120.0f)) * (M_PI - 2.0 * ts);
    const double Yz = ((4.0453f * T - 4.9710f) * tan(chi) - 0.2155f * T + 2.4192f) * 1000.0;
    const double xz = T * (0.06377f * ts2 - 0.02903f * ts3 - 0.03202f * ts + 0.00394f) +
                      T * T * (0.00165f * ts3 - 0.00375f * ts2 + 0.00209f * ts) +
                      (0.11693f * ts3 - 0.21196f * ts2 + 0.06052f * ts + 0.25886f);
    const double yz = T * (0.0897f * ts2 - 0.04214f * ts3 - 0.04153f * ts + 0.00516f) +
                      T * T * (0.00275f * ts3 - 0.0061f * ts2 + 0.00317f * ts) +
                      (0.15346f * ts3 - 0.26756f * ts2 + 0.0667f * ts + 0.26688f);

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
    const double cosGamma = cos(double(SunAzimuth) - phi) * sin(theta) * sin(ts) + cos(theta) * cos(ts);
    const double gamma = cosGamma > 1.0 ? 0.0 : cosGamma < -1.0 ? M_PI : acos(cosGamma);

    const double cosTheta = cos(theta);
    const double Y = Perez_Value(PerezLuminance, Yz, cosTheta, gamma, ts);
    const double x = Perez_Value(PerezChromaX, xz, cosTheta, gamma, ts);
    const double y = Perez_Value(PerezChromaY, yz, cosTheta, gamma, ts);

    const double X = (Y / y) * x;
    const double Z = (Y / y) * (1.0 - x - y);

    const uint32_t R = Sky_Channel(3.240479f * X - 1.53715f * Y - 0.498535f * Z, 1.0f / 14500.0f);
    const uint32_t G = Sky_Channel(-0.969256f * X + 1.875992f * Y + 0.041556f * Z, 1.0f / 15500.0f);
    const uint32_t B = Sky_Channel(0.055648f * X - 0.204043f * Y + 1.057311f * Z, 1.0f / 15000.0f);
    return BLACK | R << 16 | G << 8 | B;
}

void CSkyDome::Sun_Update()
{
    if (!DomeVertices)
        return;
    for (uint32_t i = 0; i < DomeVertexCount; i++) {
        T_Vertex_PD& v = DomeVertices[i];
        v.Color = skycolor({v.x, v.y, v.z});
    }
    if (!DomeBuffer)
        return;
    void* data = nullptr;
    if (FAILED(DomeBuffer->Lock(0, 0, &data, 0)) || !data)
        return;
    memcpy(data, DomeVertices, DomeVertexCount * sizeof(T_Vertex_PD));
    DomeBuffer->Unlock();
}
