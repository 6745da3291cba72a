#include "objects/netcdf/NetCDF.h"

#include "kyrx/XmlDoc.h"
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <cstdlib>
#include <string>

namespace {

class NetCDFContainer : public ObjectFixture {
protected:
    // A netCDF file made by ncgen from CDL text, of the kind given (ncgen
    // -k; a classic file drops what only netCDF-4 holds).
    boost::filesystem::path make(const std::string& name, const std::string& cdl, const std::string& kind = "classic")
    {
        boost::filesystem::path source = write(name + ".cdl", cdl), target = dir / name;
        const std::string command = "ncgen -k " + kind + " -o '" + target.string() + "' '" + source.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return target;
    }
    // Reads an element into a fresh container and answers what it
    // answered; stdout and stderr kept.
    Object* answerTo(const std::string& xml, kyrx::netcdf::File handed = kyrx::netcdf::File())
    {
        doc.reset(new kyrx::xml::Doc);
        doc->Parse(xml);
        NetCDF* container = new NetCDF;
        ReportCatcher caught;
        Object* answer = container->LoadXML(doc->GetFirstNode(""), dir, handed);
        out = caught.output;
        err = caught.errors;
        return answer;
    }
    // The same for an element the container reads.
    NetCDF* read(const std::string& xml, kyrx::netcdf::File handed = kyrx::netcdf::File())
    {
        Object* answer = answerTo(xml, handed);
        EXPECT_NE(nullptr, answer) << err;
        return dynamic_cast<NetCDF*>(answer);
    }
    static int count(ObjectCollection& c)
    {
        int n = 0;
        if (!c.Reset())
            for (n = 1; c.Next(); ++n) {}
        return n;
    }

    std::unique_ptr<kyrx::xml::Doc> doc;
    std::string out, err;
};

const char* grids = R"(netcdf g {
dimensions: time = UNLIMITED ; row = 2 ; col = 3 ;
variables:
  float h(row, col) ; h:units = "m" ; h:range = 1.5f, 6.f ; h:cellsize = 10.f ;
  double t(time) ;
  short s(row) ;
  byte b(col) ;
  int i(row, col) ;
  char c(col) ;
:localx = 100. ;
data:
  h = 1, 2, 3, 4, 5, 6 ;
  t = 1,2,3,4,5,6,7,8,9,10,11,12 ;
}
)";

TEST_F(NetCDFContainer, TheHeaderSummaryListsDimensionsAndVariables)
{
    kyrx::netcdf::File file(make("g.nc", grids));
    ASSERT_TRUE(file);
    std::ostringstream text;
    NetCDF::DumpHeader(file, text);
    const std::string stars(45, '*');
    EXPECT_EQ(text.str(), stars + "\n*           NetCDF File Header              *\n" + stars + "\nnetcdf {\ndimensions:\n"
                                                                                                "\ttime = UNLIMITED ; // (12 currently)\n\trow = 2 ;\n\tcol = 3 ;\n"
                                                                                                "variables:\n"
                                                                                                "\tfloat h(row, col) ;\n\t\th:units = \"m\" ;\n\t\th:range = 1.5, 6 ;\n\t\th:cellsize = 10 ;\n"
                                                                                                "\tdouble t(time) ;\n\tshort s(row) ;\n\tbyte b(col) ;\n\tint i(row, col) ;\n"
                                                                                                "\tchar c(col) ;\n}\n" +
                  stars + "\n");
}

// netCDF-4 string attributes are listed as their text, each string quoted.
TEST_F(NetCDFContainer, TheHeaderSummaryListsStringAttributesAsText)
{
    kyrx::netcdf::File file(make("s.nc", "netcdf s {\ndimensions: n = 2 ;\nvariables:\n  float h(n) ;\n"
                                         "    string h:units = \"m\" ;\n    string h:names = \"deep\", \"\", \"shallow\" ;\n"
                                         "    h:note = \"chars\" ;\ndata:\n  h = 1, 2 ;\n}\n",
                                 "nc4"));
    ASSERT_TRUE(file);
    std::ostringstream text;
    NetCDF::DumpHeader(file, text);
    EXPECT_NE(text.str().find("\tfloat h(n) ;\n\t\th:units = \"m\" ;\n\t\th:names = \"deep\", \"\", \"shallow\" ;\n"
                              "\t\th:note = \"chars\" ;\n}\n"),
              std::string::npos)
        << text.str();
}

TEST_F(NetCDFContainer, ObjectsReadTheirArraysFromTheContainersFile)
{
    make("g.nc", grids);
    // Children of any element name with a type become objects; a child with
    // only a file name and one of an unknown type are skipped.
    write("m.marker", "BEGIN MARKER 1.0\n");
    NetCDF* c = read("<Object type='NetCDF' ncfile='g.nc' label='nc'>"
                     "<Object type='Tarn' ncvar='h' label='grid'/>"
                     "<Texture type='Marker' label='texture_named'/>"
                     "<Object filename='m.marker' label='skipped'/>"
                     "<Object type='NoSuchType'/></Object>");
    std::unique_ptr<NetCDF> owner(c);
    EXPECT_NE(std::string::npos, out.find("\tfloat h(row, col) ;")) << out;
    EXPECT_EQ(c->GetLabel(), "nc");
    EXPECT_EQ(2, count(*c));
    Object* grid = c->GetObjectPtr("grid");
    ASSERT_NE(nullptr, grid) << err;
    EXPECT_DOUBLE_EQ(grid->GetBoundingBox().top, 6) << "the highest value of the grid, read from the file";
    EXPECT_EQ(grid->SaveXMLrefusal(), "its data lives in the netCDF file of its scene, which a scene file cannot hold");
    EXPECT_NE(nullptr, c->GetObjectPtr("texture_named"));
    EXPECT_EQ(nullptr, c->GetObjectPtr("skipped"));

    // A container inside a scene read from a netCDF file takes that file.
    kyrx::netcdf::File scene(dir / "g.nc");
    std::unique_ptr<NetCDF> inside(read("<Object type='NetCDF' ncfile='nowhere.nc'><Object type='Tarn' ncvar='h' label='g2'/></Object>", scene));
    EXPECT_NE(nullptr, inside->GetObjectPtr("g2")) << err;
    EXPECT_EQ(err.find("Problems opening"), std::string::npos) << err;
}

// A container without its file is reported and answers none: it has
// destroyed itself (the sanitizer build would find it left behind).
TEST_F(NetCDFContainer, MissingFilesAndNamesAreReportedAndMakeNoContainer)
{
    write("plain.nc", "not netCDF at all");
    const struct {
        const char* element;
        std::string message;
    } cases[] = {
        {"<Object type='NetCDF' label='nc'><Object type='Tarn' ncvar='h'/></Object>", "Problems getting the netCDF filename\n"},
        {"<Object type='NetCDF' label='nc' ncfile='absent.nc'/>", "Problems opening " + (dir / "absent.nc").string() + "\n"},
        {"<Object type='NetCDF' label='nc' ncfile='plain.nc'/>", "Problems opening " + (dir / "plain.nc").string() + "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, answerTo(c.element)) << c.element;
        EXPECT_EQ(err, c.message) << c.element;
    }
}

TEST_F(NetCDFContainer, LoadReadsTheSceneStoredInTheFile)
{
    const std::string cdl = std::string(grids).substr(0, std::string(grids).find(":localx"));
    make("with.nc", cdl + ":kyx = \"<KY label='stored'><Object type='Tarn' ncvar='h' label='g'/></KY>\" ;\ndata:\n h = 1,2,3,4,5,6 ;\n}\n");
    make("without.nc", cdl + "data:\n h = 1,2,3,4,5,6 ;\n}\n",
         "nc4");
    // A text that does not parse: one line naming the file and where in the
    // text the parse failed, however many lines the text has.
    make("broken.nc", cdl + ":kyx = \"<KY>\\n<Object type=\\\"Tarn\\\"\\n ncvar=\\\"h\\\"></KY>\" ;\ndata:\n h = 1,2,3,4,5,6 ;\n}\n");
    const std::string broken = "Error parsing the kyx attribute of netCDF file " + (dir / "broken.nc").string() +
        ": invalid closing tag name at line 3 of the attribute\n";
    // A netCDF-4 file whose scene is a string attribute.
    make("string.nc", cdl + "string :kyx = \"<KY label='stored'><Object type='Tarn' ncvar='h' label='g'/></KY>\" ;\n"
                            "data:\n h = 1,2,3,4,5,6 ;\n}\n",
         "nc4");
    const struct {
        const char* file;
        int answer, objects;
        std::string message;
    } cases[] = {{"with.nc", 0, 1, ""},
                 {"string.nc", 0, 1, ""},
                 {"without.nc", 0, 0, ""},
                 {"broken.nc", 1, 0, broken},
                 {"absent.nc", 1, 0, ""}};
    for (const auto& k : cases) {
        NetCDF c;
        c.SetFilename(dir / k.file);
        ReportCatcher caught;
        EXPECT_EQ(k.answer, c.Load()) << k.file;
        EXPECT_EQ(caught.errors, k.message) << k.file;
        EXPECT_EQ(k.objects, count(c)) << k.file;
    }
    NetCDF none;
    EXPECT_EQ(1, none.Load());
}

} // namespace
