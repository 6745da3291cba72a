/*
 * Takes a procedural texture from its description to a bound OpenGL texture. initFrom loads the
 * file or falls back to defaults, readDescription hands keywords to the derived class through a
 * callback, and the first Enable draws and uploads the image. The built flag links these stages:
 * Destroy clears it, so the next Enable draws again. Enable opens a drawing-state scope that
 * Disable closes, or Enable itself when there is no image.
 */
#include "engine/texture/ProceduralTexture.h"

#include "engine/texture/TextureDescription.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <cstring>

ProceduralTexture::ProceduralTexture(bool bySmallerSide, int filter, int textureKind, const char* type,
                                     const char* const* keywords)
    : background{0, 0, 0, 0}, proxyBySmallerSide(bySmallerSide), magnification(filter)
{
    kind = textureKind;
    SetTypeAndVersion(type, 1, 0);
    SetKeywordTable(keywords);
}

// Keeps textureName, so a later build uploads into the same OpenGL texture.
void ProceduralTexture::Destroy()
{
    delete[] image;
    image = nullptr;
    width = height = textureWidth = textureHeight = 0;
    clearElements();
    built = 0;
}

// Unlike Destroy, leaves the elements and the built flag alone. The zeroed background has alpha 0,
// so transparent() holds until a colour is set.
void ProceduralTexture::resetToDefaults()
{
    delete[] image;
    image = nullptr;
    std::memset(background, 0, sizeof background);
    width = height = 512;
    extentX = extentY = repeatX = repeatY = 100.0f;
}

int ProceduralTexture::DescriptionWord::integer(int k) const
{
    return at + k < count && fields[at + k] ? static_cast<int>(parseLong(fields[at + k])) : 0;
}

float ProceduralTexture::DescriptionWord::number(int k) const
{
    return at + k < count && fields[at + k] ? static_cast<float>(parseDouble(fields[at + k])) : 0.0f;
}

void ProceduralTexture::DescriptionWord::color(unsigned char (&rgba)[4]) const
{
    TextureDescription::readColor(fields, count, at + 1, rgba);
}

int ProceduralTexture::readImageSize(bool across, const DescriptionWord& word)
{
    (across ? width : height) = word.integer(1);
    return 2;
}

int ProceduralTexture::readExtent(bool across, const DescriptionWord& word)
{
    (across ? extentX : extentY) = static_cast<float>(word.integer(1));
    return 2;
}

int ProceduralTexture::refuse(const char* message)
{
    reportError(message);
    return 0;
}

int ProceduralTexture::readDescription(const char* kindName, const DescriptionReader& take)
{
    // Returning before Destroy keeps the previous contents when the file does not open.
    if (Open(boost::filesystem::path()) != 0)
        return 1;
    Destroy();
    int result = 0;
    while (result == 0) {
        char** fields = NextLine(1, 0);
        if (!fields)
            break;
        const int n = getNumFields();
        for (int i = 0; i < n && result == 0;) {
            const char* word = fields[i];
            const int keyword = Lookup(word, i > 0, 0);
            // After the first word of a line, keyword 0 counts only if the word starts with a
            // capital I. The count from take leads to the next keyword: a size at field 0 uses two
            // fields, so reading resumes at field 2.
            const int used = keyword < 0 || (i > 0 && keyword == 0 && word[0] != 'I') ? -1
                                                                                      : take(keyword, DescriptionWord{fields, n, i});
            if (used < 0)
                ReportLine(Severity::Error) << "Invalid field " << word << " in " << kindName << " description file!";
            if (used <= 0)
                result = 1;
            else
                i += used;
        }
    }
    repeatX = extentX;
    repeatY = extentY;
    Close();
    return result;
}

void ProceduralTexture::Build()
{
    textureWidth = width;
    textureHeight = height;
    if (textureWidth > 0 && textureHeight > 0)
        TextureDescription::acceptedSize(textureWidth, textureHeight, proxyBySmallerSide);
    BuildImage(textureWidth, textureHeight);
    TextureDescription::upload(textureName, image, width, height, magnification);
    // Set even when no image came out, so later Enable calls do not repeat the build.
    built = 1;
}

bool ProceduralTexture::Enable(const double* p)
{
    DrawStateScope& state = applying();
    // The build binds the texture it makes.
    state.keepTexture(GL_TEXTURE_2D);
    if (!built)
        Build();
    if (!image) {
        endApplying();
        return false;
    }
    const double origin[3] = {0, 0, 0};
    TextureDescription::enableWorldFixed(state, textureName, p ? p : origin, repeatX, repeatY, envMode, transparent());
    return true;
}

// Sets up no coordinate generation, unlike the overload with a position, so texture coordinates
// must come from the caller.
bool ProceduralTexture::Enable()
{
    DrawStateScope& state = applying();
    state.keepTexture(GL_TEXTURE_2D);
    if (!built)
        Build();
    if (!image) {
        endApplying();
        return false;
    }
    if (transparent()) {
        seeThrough(state);
    }
    state.textureEnvMode(static_cast<GLint>(envMode));
    state.enable(GL_TEXTURE_2D);
    state.bindTexture(GL_TEXTURE_2D, textureName);
    return true;
}

void ProceduralTexture::Disable() { endApplying(); }

// Destroys first because readDescription frees nothing when the file does not open. CreateDefault
// may follow a half-read description, so it must replace whatever Load left.
void ProceduralTexture::initFrom(const char* defaultName, const char* fallbackMessage)
{
    Destroy();
    if (GetFilename().empty())
        SetFilename(defaultName);
    if (Load() != 0) {
        reportWarning(fallbackMessage);
        CreateDefault();
    }
}
