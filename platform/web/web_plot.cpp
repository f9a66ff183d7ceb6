// Web backend: the plot window's GL context. The program's legacy GL
// emulation works on one WebGL context, the main canvas's, so the plot is
// drawn there into a framebuffer of its own, read back and put on the plot's
// canvas; the main canvas's picture is left as it was.
#include <GLES2/gl2.h>

#include <vector>

#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"

namespace {

GLuint framebuffer = 0;
GLuint texture = 0;
std::vector<unsigned char> picture;

}  // namespace

bool webMakePlotFramebuffer(std::uint32_t width, std::uint32_t height)
{
    if (framebuffer)
        return true;
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // WebGL 1 takes a texture whose sides are no powers of two only so.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        framebuffer = 0;
        texture = 0;
    }
    picture.resize(std::size_t(width) * height * 4);
    return complete;
}

void webBindPlotFramebuffer(bool plot)
{
    glBindFramebuffer(GL_FRAMEBUFFER, plot ? framebuffer : 0);
    // The main canvas's viewport, which the plot's replaced.
    if (!plot)
        glViewport(0, 0, static_cast<GLsizei>(kWebClientWidth), static_cast<GLsizei>(kWebClientHeight));
}

void webShowPlotPicture(std::uint32_t width, std::uint32_t height)
{
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.data());
    webPresentPlot(picture.data(), static_cast<int>(width), static_cast<int>(height));
}
