// Time-varying objects: time steps from scene elements, their order and
// index, and the choice of the current step.
#include "objects/terrain/TimeVaryingObject.h"

#include "testsupport/ObjectTestSupport.h"

#include "kyrx/XmlDoc.h"
#include "objects/terrain/Tarn.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/netcdf/File.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class TimeVaryingTest : public ObjectFixture {
protected:
    // A one-cell grid file per height.
    void grids(std::vector<int> heights)
    {
        for (int h : heights)
            write("g" + std::to_string(h) + ".tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE FULLGRID\n"
                                                     "LOCAL_ORIGIN 0 0 0\n" +
                      std::to_string(h) + " " + std::to_string(h) + " " + std::to_string(h) + " " + std::to_string(h) + "\n");
    }
    TimeVaryingObject* load(const std::string& elements, const char* type = "TVTarn")
    {
        doc.Parse(std::string("<KY><Object type=\"") + type + "\" label=\"steps\"/>" + elements + "</KY>");
        Object* o = Object::createFromClassname(type);
        tvo.reset(dynamic_cast<TimeVaryingObject*>(o));
        Object* answer;
        {
            ReportCatcher caught;
            answer = tvo->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, kyrx::netcdf::File());
        }
        EXPECT_EQ(answer, tvo.get());
        return tvo.get();
    }
    std::vector<double> starts()
    {
        std::vector<double> s;
        for (Object* child : tvo->getOrder()) s.push_back(child->GetBoundingBoxPtr()->start);
        return s;
    }
    kyrx::xml::Doc doc;
    std::unique_ptr<TimeVaryingObject> tvo;
};

TEST_F(TimeVaryingTest, StepsLoadInTimeOrderWithTheirTimes)
{
    grids({1, 2, 3});
    TimeVaryingObject* t = load("<Timestep time=\"20\" filename=\"g3.tarn\"/><Other/>"
                                "<Timestep time=\"10\" filename=\"g2.tarn\"/>"
                                "<Timestep filename=\"g2.tarn\"/>"
                                "<Timestep time=\"0\" filename=\"g1.tarn\"/>"
                                "<Timestep time=\"5\" filename=\"noextension\"/>"
                                "<Timestep time=\"6\" filename=\"missing.tarn\"/>"
                                "<Timestep time=\"7\" filename=\"g1.unknown\"/>");
    EXPECT_EQ(starts(), (std::vector<double>{0, 10, 10, 20})) << "a step without time takes the one before";
    EXPECT_EQ(t->getIndexCount(), 4);
    EXPECT_EQ(t->getIndexStart(), 0);
    EXPECT_EQ(t->getIndexStep(), 5);
    EXPECT_FALSE(t->isTide());
    EXPECT_EQ(t->GetCurrent()->GetBoundingBoxPtr()->start, 20) << "the first step added is current";
    // All at one time: every slot records a child at that time.
    load("<Timestep time=\"7\" filename=\"g1.tarn\"/><Timestep filename=\"g2.tarn\"/>");
    EXPECT_EQ(starts(), (std::vector<double>{7, 7}));
    EXPECT_EQ(tvo->GetCurrent(100), tvo->GetCurrent());
    // The first step without a time is at 0.
    load("<Timestep filename=\"g1.tarn\"/>");
    EXPECT_EQ(starts(), (std::vector<double>{0}));
}

TEST_F(TimeVaryingTest, TheNearestStepBecomesCurrentAndAnswersTheHeights)
{
    grids({1, 2, 3});
    TimeVaryingObject* t = load("<Timestep time=\"0\" filename=\"g1.tarn\"/><Timestep time=\"10\" filename=\"g2.tarn\"/>"
                                "<Timestep time=\"20\" filename=\"g3.tarn\"/>");
    auto heightAt = [&](double time) {
        t->Idle(time);
        return t->GetHeightAt(5, 5, nullptr, 0);
    };
    EXPECT_EQ(heightAt(0), 1);
    EXPECT_EQ(heightAt(15), 2) << "from the step at 0, time 15 selects the one at 10";
    EXPECT_EQ(heightAt(25), 3);
    EXPECT_EQ(heightAt(15), 3) << "from the step at 20, an equally near step does not win";
    EXPECT_EQ(heightAt(-1000), 1) << "far before: a scan from the first";
    EXPECT_EQ(heightAt(1e12), 3) << "far after";
    t->Idle(0);
    EXPECT_EQ(t->GetOffsetFromCurrent(0), t->GetCurrent());
    EXPECT_EQ(t->GetOffsetFromCurrent(20)->GetBoundingBoxPtr()->start, 20);
    EXPECT_EQ(t->GetCurrent(9)->GetBoundingBoxPtr()->start, 10);
    EXPECT_EQ(t->GetCurrent()->GetBoundingBoxPtr()->start, 0) << "asking changes nothing";

    // A step that goes away is never current again.
    Object* middle = t->GetCurrent(10);
    t->Idle(10);
    delete middle;
    EXPECT_EQ(starts(), (std::vector<double>{0, 20}));
    EXPECT_NE(t->GetCurrent(), nullptr);
    EXPECT_EQ(heightAt(12), 3) << "20 is nearer to 12 than 0";

    // Without children: nothing is drawn and there is no height.
    TimeVaryingObject empty;
    EXPECT_EQ(empty.GetHeightAt(5, 5, nullptr, 0), -10000000.0f);
    EXPECT_EQ(empty.DrawHighRes(2, DrawContext()), 1);
    EXPECT_EQ(empty.GetCurrent(5), nullptr);
}

TEST_F(TimeVaryingTest, OnlyTheTideAliasMakesATide)
{
    std::unique_ptr<Object> plain(Object::createFromClassname("TVTarn"));
    std::unique_ptr<Object> tide(Object::createFromClassname("Tide"));
    EXPECT_FALSE(dynamic_cast<TimeVaryingObject*>(plain.get())->isTide());
    EXPECT_TRUE(dynamic_cast<TimeVaryingObject*>(tide.get())->isTide());
    EXPECT_FALSE(tide->isVisible());
    EXPECT_EQ(tide->getRegistrationEntry()->className, "TimeVaryingObject");
}

// From a netCDF file, the element names the variable each step reads and
// may name the steps' type; where it names the time-varying object itself
// (its own type, as a scene element of one does), the steps are grids.
TEST_F(TimeVaryingTest, NetcdfStepsAreGridsWhenTheElementNamesTheObjectItself)
{
    const char* cdl = R"(netcdf s {
dimensions: time = 3 ; row = 2 ; col = 2 ;
variables:
  double time(time) ;
  float steps(time, row, col) ; steps:cellsize = 10.f ;
data:
  time = 100, 200, 300 ;
  steps = 1,1,1,1, 2,2,2,2, 3,3,3,3 ;
}
)";
    write("s.cdl", cdl);
    const std::string make = "ncgen -o '" + (dir / "s.nc").string() + "' '" + (dir / "s.cdl").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    kyrx::netcdf::File file(dir / "s.nc");
    ASSERT_TRUE(file);
    for (const char* type : {"TVTarn", "TimeVaryingObject", "Tide", "Tarn"}) {
        SCOPED_TRACE(type);
        doc.Parse(std::string("<KY><Object type=\"") + type + "\" ncvar=\"steps\"/></KY>");
        std::unique_ptr<TimeVaryingObject> t(new TimeVaryingObject());
        ReportCatcher caught;
        ASSERT_EQ(t->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, file), t.get()) << caught.errors;
        tvo = std::move(t);
        EXPECT_EQ(starts(), (std::vector<double>{100, 200, 300}));
        for (Object* child : tvo->getOrder()) EXPECT_NE(dynamic_cast<Tarn*>(child), nullptr);
        tvo.reset();
    }
}

// Step times packed as netCDF writers pack them (integers with a
// scale_factor and add_offset) unpack and count in the unit and from the
// date their units name; a step whose time is the fill is left out, said
// once, and the others still load.
TEST_F(TimeVaryingTest, NetcdfTimesUnpackAndAStepWithoutATimeIsLeftOut)
{
    write("p.cdl", "netcdf p {\ndimensions: time = 3 ; row = 2 ; col = 2 ;\nvariables:\n"
                   "  int time(time) ; time:scale_factor = 60. ; time:add_offset = 1000. ; time:_FillValue = -1 ;\n"
                   "    time:units = \"minutes since 1970-01-02\" ;\n"
                   "  float steps(time, row, col) ; steps:cellsize = 10.f ;\n"
                   "data:\n  time = 1, _, 3 ;\n  steps = 1,1,1,1, 2,2,2,2, 3,3,3,3 ;\n}\n");
    const std::string make = "ncgen -o '" + (dir / "p.nc").string() + "' '" + (dir / "p.cdl").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    kyrx::netcdf::File file(dir / "p.nc");
    ASSERT_TRUE(file);
    doc.Parse("<KY><Object type=\"TVTarn\" ncvar=\"steps\"/></KY>");
    std::unique_ptr<TimeVaryingObject> t(new TimeVaryingObject());
    ReportCatcher caught;
    ASSERT_EQ(t->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, file), t.get()) << caught.errors;
    tvo = std::move(t);
    EXPECT_EQ(starts(), (std::vector<double>{86400 + 1060 * 60, 86400 + 1180 * 60}));
    EXPECT_EQ(caught.errors, "Time-varying object steps: time step 1 has no time and is left out\n");
}

// A netCDF-4 file of a few kilobytes can declare more steps than any memory
// holds (it stores nothing for steps never written): the load is refused
// before a step is made. So are steps that each fit, but not all together
// within the share of memory that grids read from netCDF may take.
TEST_F(TimeVaryingTest, NetcdfStepsThatCannotFitInMemoryAreRefused)
{
    struct {
        const char* dimensions;
        std::uint64_t limit; // 0: the default
        const char* message;
    } cases[] = {
        {"time = 2000000000 ; row = 2 ; col = 2", 0,
         "Time-varying object: 2000000000 time steps of 2 x 2 cells do not fit in memory\n"},
        // Four steps of 104096 bytes each.
        {"time = 4 ; row = 100 ; col = 100", 300000,
         "Time-varying object: 4 time steps of 100 x 100 cells do not fit in memory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dimensions);
        write("many.cdl", std::string("netcdf many {\ndimensions: ") + c.dimensions + " ;\nvariables:\n"
                          "  double time(time) ;\n  float steps(time, row, col) ; steps:cellsize = 10.f ;\n}\n");
        const std::string make =
            "ncgen -k nc4 -o '" + (dir / "many.nc").string() + "' '" + (dir / "many.cdl").string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        ASSERT_LT(boost::filesystem::file_size(dir / "many.nc"), 100000u);
        kyrx::image::PictureSizeLimit::Set(c.limit ? c.limit : kyrx::image::PictureSizeLimit::Default());
        kyrx::netcdf::File file(dir / "many.nc");
        ASSERT_TRUE(file);
        doc.Parse("<KY><Object type=\"TVTarn\" ncvar=\"steps\"/></KY>");
        std::unique_ptr<TimeVaryingObject> t(new TimeVaryingObject());
        ReportCatcher caught;
        EXPECT_EQ(t->LoadXML(doc.GetFirstNode("KY").GetFirstNode(), dir, file), nullptr);
        t.release(); // a refused load deletes its object
        EXPECT_EQ(caught.errors, c.message);
    }
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

} // namespace
