#ifndef KYRX_ENGINE_PROCEDURALTEXTURE_H
#define KYRX_ENGINE_PROCEDURALTEXTURE_H

#include "engine/texture/TextureMap.h"

#include <functional>

/// What the procedural textures (grid and lattice) share: a keyword
/// description of an image drawn at the size OpenGL accepts, uploaded with
/// mipmaps and mapped fixed to the world, over a background colour.
class ProceduralTexture : public TextureMap {
public:
    /// proxyBySmallerSide: the size loop halves while the smaller side (else
    /// the larger one) is at least 2; magnification: the filter up close;
    /// kind, type and keywords: the texture kind, and the type and keyword
    /// table of its description files (version 1.0).
    ProceduralTexture(bool proxyBySmallerSide, int magnification, int kind, const char* type,
                      const char* const* keywords);

    /// Draws the image at w x h pixels.
    virtual void BuildImage(int w, int h) = 0;

    /// Frees the image and the kind's elements and forgets the sizes and
    /// the built texture.
    void Destroy() override;
    void Build() override;
    bool Enable(const double* position) override;
    bool Enable() override;
    void Disable() override;

    const unsigned char* getImage() const { return image; }
    const unsigned char* getBackground() const { return background; }

protected:
    /// One word of a description line, with the fields of its line.
    struct DescriptionWord {
        char** fields;
        int count;
        int at;
        /// The field k places after the word as a whole number, or as a
        /// number; 0 when the line ends before it.
        int integer(int k) const;
        float number(int k) const;
        /// The colour in the four fields after the word.
        void color(unsigned char (&rgba)[4]) const;
    };
    /// Takes one keyword of a description: answers how many fields it
    /// used, 0 to refuse the description (having said why), or -1 for a
    /// keyword that means nothing there.
    typedef std::function<int(int keyword, const DescriptionWord& word)> DescriptionReader;

    /// Load: opens the description, frees what there was and hands every
    /// keyword to take, line by line; a word that is no keyword refuses the
    /// description with a message naming the kind ("grid", "texture").
    /// Afterwards the texture repeats with its extent. 0 when all was read.
    int readDescription(const char* kindName, const DescriptionReader& take);
    /// The image's width (or height) in pixels, or the extent across (or
    /// up) that the texture spans, from the number after the word; they
    /// use two fields.
    int readImageSize(bool across, const DescriptionWord& word);
    int readExtent(bool across, const DescriptionWord& word);
    /// Says why a description is refused; answers 0 for the reader.
    static int refuse(const char* message);
    /// Frees the kind's elements (subgrids, lattices).
    virtual void clearElements() = 0;
    /// What every kind starts from: no image, a clear background and
    /// 512 x 512 pixels repeating every 100 x 100.
    void resetToDefaults();

    bool transparent() const { return background[3] != 255; }
    /// Init: the description file (the default name when none is set), or
    /// the built-in defaults with the message when it does not load.
    void initFrom(const char* defaultName, const char* fallbackMessage);

    unsigned char background[4];

private:
    bool proxyBySmallerSide;
    int magnification;
};

#endif
