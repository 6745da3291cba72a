#ifndef KYRX_UTILITIES_FILEEXTENSION_H
#define KYRX_UTILITIES_FILEEXTENSION_H

#include <boost/filesystem/path.hpp>

#include <string>

/// The extension of the path (from its last dot, as boost gives it) with
/// its first `letters` characters in small letters: all of them by default,
/// the dot and three letters for a name whose type is its first three.
std::string lowerExtension(const boost::filesystem::path& path, std::size_t letters = std::string::npos);

/// An extension written in small letters, in the letters of `like`'s: in
/// capitals where `like`'s is in capitals (DOS and Windows tools name a
/// picture and its world file so), else as given.
std::string extensionInLettersOf(const boost::filesystem::path& like, const char* extension);

#endif
