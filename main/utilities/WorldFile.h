#ifndef KYRX_UTILITIES_WORLDFILE_H
#define KYRX_UTILITIES_WORLDFILE_H

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <string>

/// The six numbers of a world file (.tfw, .jgw, .pgw) in their order: A (x
/// size of a pixel), D and B (rotation terms), E (y size of a pixel, negative
/// when the picture's first row is its top), C and F (x and y of the centre
/// of the upper-left pixel, as GDAL and the format define them), all held as
/// double, and the word after them (REPEAT, or empty).
struct WorldFile {
    double numbers[6] = {0, 0, 0, 0, 0, 0};
    /// How many numbers were read, in order, before the text ended or held
    /// something that is not a finite number.
    int count = 0;
    std::string word;

    double pixelSizeX() const { return numbers[0]; }
    double rotationX() const { return numbers[1]; }
    double rotationY() const { return numbers[2]; }
    double pixelSizeY() const { return numbers[3]; }
    double centreX() const { return numbers[4]; }
    double centreY() const { return numbers[5]; }
    /// The outer corner of the upper-left pixel of a picture along the axes:
    /// its centre less half a pixel each way (gdalinfo's "Upper Left"). The
    /// rotation terms are not used.
    double cornerX() const { return numbers[4] - numbers[0] / 2; }
    double cornerY() const { return numbers[5] - numbers[3] / 2; }
    /// Why the numbers cannot place a picture ("holds 4 of its six
    /// numbers", "turns its picture ..."); empty when they can.
    std::string fault() const;

    /// Reads the numbers from the text (any white space between them, the
    /// "C" locale whatever the user's).
    static WorldFile parse(const std::string& text);
    /// Reads the numbers from the open file, from where it stands, at most
    /// a few kilobytes (a world file is six short lines).
    static WorldFile read(std::FILE* file);
    /// Reads the numbers from the file at the path; `opened` (when given)
    /// tells whether it could be opened at all.
    static WorldFile read(const boost::filesystem::path& path, bool* opened = nullptr);
};

#endif
