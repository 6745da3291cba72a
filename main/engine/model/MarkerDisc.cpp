/*
 * Builds a small ring texture in memory, uploads it once and draws it on a flat triangle fan. The
 * constructor computes the rim points and texels before initTex sends them to OpenGL. Each draw
 * steps the phase and shifts the texture coordinates by it, so the rings move while the texels
 * stay the same.
 */
#include "engine/model/MarkerDisc.h"

#include <GL/gl.h>

#include <cmath>

MarkerDisc::MarkerDisc(int segments, float discRadius)
    : rimX(nullptr), rimY(nullptr), count(0), radius(discRadius), texture(0), phase(0.0f)
{
    if (segments < 1) segments = 1;
    // One point more than segments, so that the fan closes: 4 segments give 5 points, the last at
    // nearly the same place as the first, (0, 1).
    count = segments + 1;
    rimX = new float[count];
    rimY = new float[count];
    for (int k = 0; k <= segments; ++k) {
        float a = static_cast<float>(k) * 6.28318f / static_cast<float>(segments);
        rimX[k] = std::sin(a);
        rimY[k] = std::cos(a);
    }
    for (int i = 0; i < imageSize; ++i) {
        float f = static_cast<float>(i) / 31.0f;
        unsigned char rgb[3];
        if (f < 0.09f)
            rgb[0] = 255, rgb[1] = 64, rgb[2] = 0;
        else if (f < 0.177f)
            rgb[0] = 200, rgb[1] = 200, rgb[2] = 64;
        else if (f < 0.3535f)
            rgb[0] = 64, rgb[1] = 255, rgb[2] = 128;
        else if (f < 0.5f)
            rgb[0] = 0, rgb[1] = 255, rgb[2] = 255;
        else if (f < 0.707f)
            rgb[0] = 0, rgb[1] = 128, rgb[2] = 200;
        else
            rgb[0] = 0, rgb[1] = 0, rgb[2] = 80;
        for (int j = 0; j < imageSize; ++j) {
            image[i][j][0] = rgb[0];
            image[i][j][1] = rgb[1];
            image[i][j][2] = rgb[2];
            // Alpha swells and fades once across the columns and weakens towards the rim: from 60
            // to 119 in row 0, from 7 to 14 in row 31.
            float alpha = (1.0f + std::sin(static_cast<float>(j) * 3.14159f / 31.0f)) * ((1.0f - 0.88f * f) * 60.0f);
            image[i][j][3] = static_cast<unsigned char>(static_cast<int>(alpha));
        }
    }
    initTex();
}

MarkerDisc::~MarkerDisc()
{
    delete[] rimX;
    delete[] rimY;
    if (texture) glDeleteTextures(1, &texture);
}

void MarkerDisc::initTex()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // No mipmaps are uploaded, and the default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, imageSize, imageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
}

float MarkerDisc::nextPhase(float value)
{
    // Ten steps make a cycle: nine reach about 0.90009, and the tenth passes 1 and restarts at 0.
    value += 0.10001f;
    return value > 1.0f ? 0.0f : value;
}

void MarkerDisc::draw()
{
    phase = nextPhase(phase);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(1.0f - phase, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < count; ++k) {
        // From 1 at the centre to 40 at the rim the columns repeat 39 times. Subtracting the phase
        // moves them outward.
        glTexCoord2f(40.0f - phase, 1.0f);
        glVertex3f(radius * rimX[k], radius * rimY[k], 0.0f);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}
