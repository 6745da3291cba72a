#ifndef KYRX_OBJECTS_DATA_TESTS_DATATESTSUPPORT_H
#define KYRX_OBJECTS_DATA_TESTS_DATATESTSUPPORT_H

#include "engine/model/Object.h"
#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

// Column data files written to a folder of their own and loaded through
// the registry by extension, with the messages of both streams kept.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override { installObjectTypes(); }

    template <class T>
    std::unique_ptr<T> load(const std::string& name, const std::string& text, int* result = nullptr)
    {
        const boost::filesystem::path p = folder.write(name, text);
        std::unique_ptr<Object> object(Object::createFromExtension(p.extension().string()));
        EXPECT_NE(dynamic_cast<T*>(object.get()), nullptr) << name;
        std::unique_ptr<T> typed(dynamic_cast<T*>(object.release()));
        if (!typed) return typed;
        typed->SetFilename(p);
        ReportCatcher caught;
        const int r = typed->Load();
        out = caught.output;
        err = caught.errors;
        if (result) *result = r;
        return typed;
    }

    // Saves the object to the name and answers the file's text.
    std::string save(Object& object, const std::string& name, int* result = nullptr)
    {
        const boost::filesystem::path p = folder / name;
        ReportCatcher caught;
        const int r = object.SaveAs(p);
        out = caught.output;
        err = caught.errors;
        if (result) *result = r;
        std::ifstream in(p.string());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    kyrx::test::TempFolder folder{"kydata"};
    std::string out, err;
};

#endif
