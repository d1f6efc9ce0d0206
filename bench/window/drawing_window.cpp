// The reference for the game's window figures: an SDL2 window with an OpenGL 3.3 core context on
// the same driver, drawing what any 3D game draws every frame: a shadow pass of a textured mesh
// into a 1024² depth map, then the mesh (a ground and a row of boxes) textured, lit and
// depth-tested, with the shadow map compared in hardware. Prints how long the first frame took
// from the process's start to the first swap after glFinish, then runs for the given seconds
// (default 0) so that its peak memory can be measured beside the game's.
//   drawing_window [SECONDS] [WIDTHxHEIGHT]
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backends/sdl/process_clock.h"
#include "view_math.h"

namespace {

// Reads only attribute 0, so the depth pass can draw from the same vertex array as the surface
// pass and ignore normals and texture coordinates.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uLight;
void main() { gl_Position = uLight * vec4(aPosition, 1.0); }
)";
// Empty because the pass has no colour target; the depth value is written without help from the
// fragment shader.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";
// There is no model matrix: the mesh is built in world space, so positions and normals are used as
// they come. The light-space position is passed on undivided.
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uLight;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vNormal = aNormal;
    vUv = aUv;
    vShadow = uLight * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
// Maps light space from -1..1 to the 0..1 of texture and depth, then compares slightly nearer the
// light (0.002) so that a surface does not shadow itself. Shadow scales the diffuse part down to
// 0.4 and leaves the ambient 0.35 alone: with a dot product of 0.9, a lit point gets 0.35 + 0.65 *
// 0.9 = 0.935 and a shadowed one 0.35 + 0.65 * 0.36 = 0.584.
const char* const kSurfaceFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    float lit = texture(uShadowMap, vec3(s.xy, s.z - 0.002));
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0) * mix(0.4, 1.0, lit);
    fragColor = vec4(texture(uTexture, vUv).rgb * (0.35 + 0.65 * diffuse), 1.0);
}
)";

using namespace view_math;

// Ends the process with code 3 when the source does not compile, so callers need not check the
// result.
GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "drawing_window: shader: %s\n", log);
        std::exit(3);
    }
    return s;
}

GLuint program(const char* vertex, const char* fragment) {
    const GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "drawing_window: the program does not link\n");
        std::exit(3);
    }
    return p;
}

/// Position, normal and texture coordinate of each corner.
struct Vertex {
    // The attribute pointers in main rely on this order of eight floats: position at float 0,
    // normal at 3, texture coordinate at 6.
    float x, y, z, nx, ny, nz, u, v;
};

/// A box of the given centre and half sizes, six faces of two triangles.
void addBox(std::vector<Vertex>& out, std::vector<GLuint>& indices, float cx, float cy, float cz, float hx, float hy,
            float hz) {
    // Each entry is both the face's normal and the offset from the centre to the face, in half
    // sizes.
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        // Two axes across the face.
        const float a[3] = {f[1] + f[2], f[0], 0}, b[3] = {0, f[2], f[0] + f[1]};
        // Taken before the corners are added. Faces share no vertices, since each needs its own
        // normal, so a box adds 24 vertices and 36 indices.
        const auto base = static_cast<GLuint>(out.size());
        for (int k = 0; k < 4; ++k) {
            // Walks round the face: (-,-), (+,-), (+,+), (-,+). The winding seen from outside
            // differs between faces, so turning on face culling would drop some of them.
            const float s = (k == 1 || k == 2) ? 1.0f : -1.0f, t = k >= 2 ? 1.0f : -1.0f;
            // For the ground's top face, y is -0.5 + 0.5 * 1 = 0, and the texture coordinates run
            // to 4 and 24, the half sizes in x and z.
            out.push_back({cx + hx * (f[0] + s * a[0] + t * b[0]), cy + hy * (f[1] + s * a[1] + t * b[1]),
                           cz + hz * (f[2] + s * a[2] + t * b[2]), f[0], f[1], f[2], (s + 1) * 0.5f * hx,
                           (t + 1) * 0.5f * hz});
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        for (GLuint i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    int width = 540, height = 960;
    // Both numbers must be read: "540" alone yields one and is refused with code 2.
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "drawing_window: the size is WIDTHxHEIGHT\n");
        return 2;
    }
    // Times only the length of the run; the printed figure comes from the process clock instead.
    const auto started = std::chrono::steady_clock::now();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "drawing_window: %s\n", SDL_GetError());
        return 3;
    }
    // The attributes must be set before the window is created, as SDL chooses its pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("drawing", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "drawing_window: %s\n", SDL_GetError());
        return 3;
    }
    SDL_GL_SetSwapInterval(1);

    // The mesh: a ground and a row of boxes along the track.
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    // Spans x -4..4 and z -44..4, with its top at y 0, where the boxes stand.
    addBox(vertices, indices, 0, -0.5f, -20, 4, 0.5f, 24);
    // Three columns at x -2, 0 and 2, each box 3 further back: box 4 stands at x 0, z -12.
    for (int i = 0; i < 12; ++i) addBox(vertices, indices, (i % 3 - 1) * 2.0f, 0.5f, -3.0f * static_cast<float>(i), 0.4f, 0.5f, 0.4f);
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    // Bound first, because it records the index buffer and attribute layout set below; the draw
    // calls rely on it staying bound.
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));

    // A checker texture with its mipmaps.
    constexpr int kTexture = 256;
    std::vector<unsigned char> texels(kTexture * kTexture * 4);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x) {
            // Squares of 32 texels: at x 40, y 10 the sum is 1 + 0, odd, so dark.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            unsigned char* t = &texels[static_cast<std::size_t>((y * kTexture + x) * 4)];
            t[0] = light ? 230 : 90, t[1] = light ? 200 : 120, t[2] = light ? 160 : 70, t[3] = 255;
        }
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Repeating is needed because the mesh's coordinates go beyond 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // The shadow map, compared in hardware, as the game's.
    constexpr int kShadow = 1024;
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadow, kShadow, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // This texture has only one level, so the default mipmapped filter would leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Required by the shader's sampler2DShadow: a lookup returns the result of "reference <=
    // stored depth", 1 meaning lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    GLuint shadowFramebuffer = 0;
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures[1], 0);
    const GLenum none = GL_NONE;
    // With no colour attachment, the draw and read buffers must be none for the framebuffer to be
    // complete in OpenGL 3.3.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const GLuint depthProgram = program(kDepthVertex, kDepthFragment);
    const GLuint surfaceProgram = program(kSurfaceVertex, kSurfaceFragment);
    const float lightDirection[3] = {0.3f, -0.9f, 0.3f};
    // Both passes must use this same matrix, or lookups would land on the wrong part of the map.
    // Mesh and light stay still, so it is computed once.
    const Mat4 light = multiply(orthographic(14, 0.1f, 60), lookAt({-9, 27, -11}, {0, 0, -20}));
    const auto count = static_cast<GLsizei>(indices.size());

    bool first = true, quit = false;
    const auto end = started + std::chrono::duration<double>(seconds);
    for (int frame = 0; !quit; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        // Read every frame, in pixels, which on a high-density display can exceed the requested
        // window size.
        int w = width, h = height;
        SDL_GL_GetDrawableSize(window, &w, &h);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, kShadow, kShadow);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depths away from the light, against self-shadowing, and is switched off
        // again before the visible pass.
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(glGetUniformLocation(depthProgram, "uLight"), 1, GL_FALSE, light.data());
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The shadow pass left the viewport at 1024 square.
        glViewport(0, 0, w, h);
        glClearColor(0.55f, 0.75f, 0.95f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Moves eye and target together from 0 to -9.95 over 200 frames, then jumps back; the view
        // direction stays constant.
        const float z = -0.05f * static_cast<float>(frame % 200);
        const Mat4 viewProjection = multiply(perspective(60, static_cast<float>(w) / static_cast<float>(std::max(h, 1)), 0.1f, 80),
                                             lookAt({0, 3, 4 + z}, {0, 0, -6 + z}));
        glUseProgram(surfaceProgram);
        glUniformMatrix4fv(glGetUniformLocation(surfaceProgram, "uViewProjection"), 1, GL_FALSE, viewProjection.data());
        glUniformMatrix4fv(glGetUniformLocation(surfaceProgram, "uLight"), 1, GL_FALSE, light.data());
        glUniform3fv(glGetUniformLocation(surfaceProgram, "uLightDirection"), 1, lightDirection);
        // Samplers take texture unit numbers, not texture names; they must match the units bound
        // below.
        glUniform1i(glGetUniformLocation(surfaceProgram, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(surfaceProgram, "uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glActiveTexture(GL_TEXTURE0);

        SDL_GL_SwapWindow(window);
        if (first) {
            // First frame only: waits for the GPU so the figure includes its work, without
            // stalling later frames.
            glFinish();
            std::printf("drawing_window: window %dx%d, first frame drawn %.0f ms after start\n", w, h,
                        backends::sdl::millisecondsSinceProcessStart());
            std::fflush(stdout);
            first = false;
        }
        // Tested after drawing, so a run of 0 seconds still shows one frame.
        if (std::chrono::steady_clock::now() >= end) break;
        SDL_Delay(16);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
