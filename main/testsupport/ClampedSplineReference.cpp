/*
 * Writes a spline problem as three lines of text, feeds them to a Python script and reads the
 * printed numbers back as the expected values. A failed run marks the calling test as failed and
 * gives an empty vector.
 */
#include "testsupport/ClampedSplineReference.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

std::vector<double> scipyClamped(const std::vector<double>& knots, const std::vector<double>& values,
                                 const std::vector<double>& points)
{
    kyrx::test::TempFolder folder;
    const std::string input = folder.file("spline.txt");
    {
        std::ofstream out(input);
        // With 17 significant digits a double survives the trip through decimal text unchanged.
        out.precision(17);
        for (const std::vector<double>* line : {&knots, &values, &points}) {
            for (double v : *line) out << v << ' ';
            out << '\n';
        }
    }
    const std::string script = KYRX_TESTSUPPORT_DIR "/clamped_spline.py";
    // SciPy is installed for the system's interpreter (Debian python3-scipy).
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    int status = -1;
    // Error output is merged into the text so that the failure message can show it.
    const std::string text = kyrx::test::commandOutput(python + " '" + script + "' < '" + input + "' 2>&1", &status);
    std::vector<double> result;
    if (status != 0) {
        ADD_FAILURE() << "the clamped spline reference needs python3 with SciPy (Debian package python3-scipy): "
                      << text;
        return result;
    }
    std::istringstream in(text);
    // Reading stops at the first word that is not a number; the size check then reports the
    // shortfall.
    for (double v; in >> v;) result.push_back(v);
    EXPECT_EQ(result.size(), points.size()) << text;
    return result;
}
