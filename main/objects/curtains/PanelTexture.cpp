/*
 * Keeps a panel's RGBA picture in memory and hands it to OpenGL late: SetSize clears the picture
 * and the loaded flag, and the next Bind uploads it with its mipmaps. Code that writes texels
 * after that must call changed(), or Bind goes on using the earlier upload.
 */
#include "objects/curtains/PanelTexture.h"

#include "kyrx/glo/PixelTransfer.h"
#include "utilities/Report.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <new>

PanelTexture::PanelTexture(int w, int h) : width(-1), height(-1), texture(GL_TEXTURE_2D, GL_RGBA), loaded(false)
{
    SetSize(w, h);
}

void PanelTexture::SetSize(int w, int h)
{
    if (w == width && h == height) return;
    std::vector<unsigned char>().swap(pixels);
    width = w;
    height = h;
    loaded = false;
    if (w == 0 || h == 0) return;
    try {
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for curtain!");
        width = height = 0;
    }
}

void PanelTexture::Bind()
{
    texture.Bind();
    // With no texels the texture is bound but nothing is uploaded, and loaded stays false.
    if (loaded || pixels.empty()) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // This filter reads every mipmap level, so the levels must be built along with the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    kyrx::glo::UnpackTightly tightly;
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    loaded = true;
}

void PanelTexture::Print() const
{
    ReportLine line(Severity::Notice);
    line << "PanelTexture textureID: " << texture.GetId() << " width: " << width << " height: " << height;
    // At most the first three rows and columns are printed; an empty picture never reaches
    // texel().
    for (int row = 0; row < 3 && row < height; ++row)
        for (int column = 0; column < 3 && column < width; ++column) {
            const unsigned char* t = texel(column, row);
            line << " [" << int(t[0]) << ", " << int(t[1]) << ", " << int(t[2]) << ", " << int(t[3]) << "]";
        }
}
