// The reference page for the game page's load time: the least a 3D page does before its first
// frame. Built and served like the game's page (same Emscripten switches, same server), it
// creates a WebGL2 context on the page's canvas, uploads one mesh (a ground and a row of boxes)
// and a mipmapped texture, and on the first animation frame draws the mesh textured, lit and
// depth-tested, waits for the GPU (glFinish) and prints "first frame drawn" as the game does.
// It then keeps drawing on every animation frame, as the game's page keeps its loop.
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "view_math.h"

namespace {

using namespace view_math;
using Clock = std::chrono::steady_clock;

const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
const char* const kFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColor = vec4(texture(uTexture, vUv).rgb * (0.35 + 0.65 * diffuse), 1.0);
}
)";

// Position, normal and texture coordinate of each vertex; every face two triangles.
struct Vertex {
    float p[3], n[3], uv[2];
};

void addQuad(std::vector<Vertex>& v, Vec a, Vec b, Vec c, Vec d, Vec n) {
    const Vertex q[4] = {{{a[0], a[1], a[2]}, {n[0], n[1], n[2]}, {0, 0}}, {{b[0], b[1], b[2]}, {n[0], n[1], n[2]}, {1, 0}},
                         {{c[0], c[1], c[2]}, {n[0], n[1], n[2]}, {1, 1}}, {{d[0], d[1], d[2]}, {n[0], n[1], n[2]}, {0, 1}}};
    for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(q[i]);
}

void addBox(std::vector<Vertex>& v, float x, float z, float h) {
    const float a = x - 0.5f, b = x + 0.5f, c = z - 0.5f, d = z + 0.5f;
    addQuad(v, {a, h, d}, {b, h, d}, {b, h, c}, {a, h, c}, {0, 1, 0});
    addQuad(v, {a, 0, d}, {b, 0, d}, {b, h, d}, {a, h, d}, {0, 0, 1});
    addQuad(v, {b, 0, c}, {a, 0, c}, {a, h, c}, {b, h, c}, {0, 0, -1});
    addQuad(v, {a, 0, c}, {a, 0, d}, {a, h, d}, {a, h, c}, {-1, 0, 0});
    addQuad(v, {b, 0, d}, {b, 0, c}, {b, h, c}, {b, h, d}, {1, 0, 0});
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bare page: shader: %s\n", log);
    }
    return shader;
}

struct Scene {
    Clock::time_point started;
    GLuint program = 0;
    GLsizei vertices = 0;
    GLint viewProjection = -1;
    int width = 1, height = 1;
    bool first = true;
} scene;

void frame() {
    glViewport(0, 0, scene.width, scene.height);
    glClearColor(0.45f, 0.7f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float t = std::chrono::duration<float>(Clock::now() - scene.started).count();
    const Mat4 vp = multiply(perspective(52, static_cast<float>(scene.width) / static_cast<float>(scene.height), 0.1f, 100),
                             lookAt({std::sin(t * 0.3f) * 2, 6, 12}, {0, 0, 0}));
    glUniformMatrix4fv(scene.viewProjection, 1, GL_FALSE, vp.data());
    glDrawArrays(GL_TRIANGLES, 0, scene.vertices);
    if (scene.first) {
        scene.first = false;
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - scene.started).count();
        std::printf("bare page: first frame drawn %.0f ms after start\n", ms);
        std::fflush(stdout);
    }
}

}  // namespace

int main() {
    scene.started = Clock::now();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // As the game's page asks for its context: no extension switched on that is not used.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "bare page: no WebGL2 context (%d)\n", static_cast<int>(context));
        return 1;
    }
    emscripten_get_canvas_element_size("#canvas", &scene.width, &scene.height);

    scene.program = glCreateProgram();
    glAttachShader(scene.program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(scene.program, compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(scene.program);
    GLint linked = 0;
    glGetProgramiv(scene.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "bare page: the program does not link\n");
        return 1;
    }
    glUseProgram(scene.program);
    scene.viewProjection = glGetUniformLocation(scene.program, "uViewProjection");
    const Vec light = norm({-0.4f, -1, -0.3f});
    glUniform3f(glGetUniformLocation(scene.program, "uLightDirection"), light[0], light[1], light[2]);
    glUniform1i(glGetUniformLocation(scene.program, "uTexture"), 0);

    std::vector<Vertex> mesh;
    addQuad(mesh, {-8, 0, 8}, {8, 0, 8}, {8, 0, -8}, {-8, 0, -8}, {0, 1, 0});
    for (int i = 0; i < 7; ++i) addBox(mesh, static_cast<float>(i - 3) * 2, static_cast<float>(i % 3) - 1, 0.6f + 0.3f * static_cast<float>(i % 4));
    scene.vertices = static_cast<GLsizei>(mesh.size());
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(Vertex)), mesh.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);

    // A 256² checker with every mip level, so the texture is sampled as the game's are.
    constexpr int kSide = 256;
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool dark = ((x / 32) + (y / 32)) % 2 != 0;
            unsigned char* p = &pixels[static_cast<std::size_t>((y * kSide + x) * 4)];
            p[0] = dark ? 60 : 230, p[1] = dark ? 120 : 200, p[2] = dark ? 60 : 150, p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);

    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}
