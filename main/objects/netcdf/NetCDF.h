#ifndef KYRX_OBJECTS_NETCDF_H
#define KYRX_OBJECTS_NETCDF_H

#include "engine/model/ObjectCollection.h"
#include "kyrx/netcdf/File.h"

#include <ostream>

/// A collection bound to one netCDF file, which it hands to the objects it
/// holds so that they read their arrays from it. It comes from a scene
/// element of type "NetCDF" whose "ncfile" attribute names the file (or
/// from the netCDF scene the element sits in); loaded from its file name
/// alone, its objects are described by the scene XML of the file's global
/// attribute "kyx". Opening its file writes a summary of the file's
/// dimensions and variables to standard output.
class NetCDF : public ObjectCollection {
public:
    NetCDF();
    ~NetCDF() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Opens the file named by the file name and reads the scene held in
    /// its attribute "kyx": 0 when done (a file without it loads nothing),
    /// 1 when there is no file or the stored scene is not XML.
    int Load() override;
    /// Reads the container's own element (readElement); a container whose
    /// file is not named or does not open is reported, destroys itself and
    /// answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    std::string SaveXMLrefusal() const override;
    /// Read only: there is no writer for netCDF files, and no save may
    /// name the container after another file.
    bool writesOwnFormat() const override { return false; }
    bool isPlainGrouping() const override { return false; }

    /// Writes the summary of the file's dimensions and variables.
    void DumpHeader();
    static void DumpHeader(const kyrx::netcdf::File& file, std::ostream& out);

    const kyrx::netcdf::File& getFile() const { return file; }

private:
    /// Its common attributes, its file (the one handed down when open,
    /// else the one "ncfile" names) and its children; false, reported,
    /// when it has no file.
    bool readElement(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File handed);

    kyrx::netcdf::File file;
};

#endif
