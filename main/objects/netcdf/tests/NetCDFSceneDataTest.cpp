// The objects whose data live in the netCDF file of a scene: loaded from a
// file of their own they fail and say why, and a scene file refuses them.
#include "objects/currents/Current.h"
#include "objects/currents/CurrentLayer.h"
#include "objects/curtains/Flow.h"

#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <memory>
#include <string>

namespace {

class NetCDFSceneObjects : public ObjectFixture {};

TEST_F(NetCDFSceneObjects, AFileOfTheirOwnLoadsNothingAndSaysWhy)
{
    Current model;
    const boost::filesystem::path file = write("own.file", "LOCAL_ORIGIN 1 2 3\n");
    const struct {
        Object* object;
        const char* message;
    } cases[] = {
        {new Current, "Current % holds no current model"},
        {new CurrentLayer(&model), "CurrentLayer % holds no velocities"},
        {new Flow, "Flow % has no drogue data"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Object> object(c.object);
        object->SetFilename(file);
        std::string message = c.message;
        message.replace(message.find('%'), 1, file.string());
        ReportCatcher caught;
        EXPECT_EQ(object->Load(), 1) << c.message;
        EXPECT_EQ(caught.output, "") << c.message;
        EXPECT_EQ(caught.errors, message + ": it is read from its element of a scene stored in a netCDF file\n");
        EXPECT_EQ(object->SaveXMLrefusal(),
                  "its data lives in the netCDF file of its scene, which a scene file cannot hold");
    }
}

} // namespace
