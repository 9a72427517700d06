// Cube faces, rotations, rays and the panorama positions they hit, sizes and oversampling plans.
// Pure functions without state.
#pragma once

struct CubeFace {
    const char* suffix;  // of the output file name
    const char* name;    // in messages
    double rx, ry, rz;   // pitch, yaw, roll in degrees
};

// Indexed by face: 0 left, 1 front, 2 right, 3 back, 4 up, 5 down.
extern const CubeFace cube_faces[6];
constexpr int face_up = 4, face_down = 5;

// The first three rows and columns of the 4x4 rotation (row vectors: v' = v * M); the rest is identity.
struct Rotation {
    double m[3][3];
};

// M = Rz(rz) * Rx(-rx) * Ry(ry) * Ry(90) * Rx(90), angles in degrees.
Rotation rotation_matrix(double rx, double ry, double rz);

// The rays of one rendered image: its rotation, the ray's depth u and the render size.
struct RayCamera {
    Rotation rot;
    double u = 0.5;  // 0.5 / tan(fov / 2); exactly 0.5 for 90 degrees
    int width = 0, height = 0;
};

// The field of view is vertical: it spans the render height.
RayCamera make_camera(double rx, double ry, double rz, double fov, int width, int height);

// The panorama position hit by the ray through the centre of output pixel (c, r): longitude s
// (0.5 front, 0.75 right, 0.25 left) and latitude t (0 up, 1 down), both 0..1.
void ray_position(const RayCamera& cam, double c, double r, bool cylinder, double& s, double& t);

// How rows of the panorama map onto the full sphere.
struct SourceGeometry {
    int width = 0;       // W
    int height = 0;      // He: the height of the full sphere the panorama sits in
    bool clamp = false;  // rows above and below are clamped (full sphere) or black
    int voffset = 0;     // rows of the full sphere above the panorama
};

// A full sphere (height div 2 = width div 4) is its own sphere; anything else is centred vertically
// on a sphere of height width div 2.
SourceGeometry source_geometry(int width, int height);

// round(width / pi), the face size that keeps the panorama's resolution.
int default_cube_size(int width);
// Height = input height / 2, width = 4 / 3 of that.
void default_view_size(int input_height, int& width, int& height);

// The size an output of w x h is rendered at before the Lanczos reduction (equal to w x h: none).
struct RenderPlan {
    int width = 0, height = 0;
    bool switch_to_bilinear = false;  // an oversampling factor above 2 was chosen
};

// A face or view: factor e / f (at most 4) when the panorama holds more detail than the output.
RenderPlan plan_oversampling(int input_width, int w, int h, double fov, bool fast);
// A face of a strip: rendered at round(W / pi) when the face is smaller, without a cap.
RenderPlan plan_strip_face(int input_width, int w, int h, bool fast);

// The face and the position on it (u right, v down, both 0..1) that a direction (x right, y up, z toward
// the front face's centre) looks at: the inverse of the faces' rays.
int cube_face_of(double x, double y, double z, double& u, double& v);
// The same for a panorama position (s 0.5 front, 0.75 right; t 0 up, 1 down).
int cube_face_at(double s, double t, double& u, double& v);
