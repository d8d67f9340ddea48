// Uses the installed engine through its umbrella header: log file, plane maths and camera.
#include <Quenta3D.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Runs three checks in turn and returns 1 at the first that fails, with the reason on stderr, so
// the exit status alone tells the result.
int main()
{
    char path[] = "consumer_log.txt";
    {
        // The block destroys the log before the file is opened again for reading.
        CLogfile log;
        if (!log.Open(path) || !log.Print("consumer %d%%\n", 100)) {
            std::fprintf(stderr, "log file failed\n");
            return 1;
        }
    }
    FILE* file = std::fopen(path, "r");
    char text[256] = {};
    // Reading one byte less than the zeroed buffer holds keeps the text terminated for strstr.
    if (!file || std::fread(text, 1, sizeof(text) - 1, file) == 0 || !std::strstr(text, "consumer 100%\n")) {
        std::fprintf(stderr, "log file content missing\n");
        return 1;
    }
    std::fclose(file);

    T_Vector3D a = {0, 0, 0}, b = {0, 1, 0}, c = {1, 0, 0};
    T_Plane plane;
    CalcPlane(&plane, &a, &b, &c);
    // (b - a) x (c - a) = (0,1,0) x (1,0,0) = (0,0,-1); swapping b and c would flip the sign.
    if (std::fabs(plane.c + 1.0f) > 1e-6f) {
        std::fprintf(stderr, "CalcPlane gave (%g, %g, %g, %g)\n", plane.a, plane.b, plane.c, plane.d);
        return 1;
    }

    CCamera camera;
    camera.Move(MOVE_FORWARD, 0, 0, 3);
    T_Matrix4x4 view = camera.GetCameraMatrix();
    if (std::fabs(camera.Position.z - 3.0f) > 1e-6f || std::fabs(view.m[14] + 3.0f) > 1e-6f) {
        std::fprintf(stderr, "camera at z %g, view offset %g\n", camera.Position.z, view.m[14]);
        return 1;
    }
    std::printf("consumer ok\n");
    return 0;
}
