// Every program that reads a Matrix Market file refuses the malformed files
// of the collection and files it cannot open, before it connects, and runs
// a 0 x 0 matrix to its end.
#include <filesystem>
#include <fstream>

#include "program_fixture.h"

namespace {

using namespace progtest;
namespace fs = std::filesystem;

const char *const kPrograms[] = {BANDCLIENT, CRSCLIENT, HIPREC_CLIENT};

std::vector<std::string> bad_files()
{
    std::vector<std::string> files;
    const std::string dir = velmtest::matrix_dir();
    if (!fs::is_directory(dir + "/bad")) return files;
    for (const auto &entry : fs::directory_iterator(dir + "/bad")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// No server runs: a program that tried to connect would say so.
TEST(BadInput, MalformedFilesAreRefusedWithTheReadersMessage)
{
    const std::vector<std::string> files = bad_files();
    ASSERT_FALSE(files.empty()) << "no malformed files under " << velmtest::matrix_dir() << "/bad";
    no_server_home();
    for (const char *program : kPrograms)
        for (const std::string &file : files) {
            SCOPED_TRACE(std::string(program) + " " + file);
            const ProgramResult r = run_program(program, {file});
            EXPECT_EQ(r.exit_status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("Error: mm_read_", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find("server"), std::string::npos) << r.err;
        }
}

TEST(BadInput, FilesThatCannotBeOpenedAreNamed)
{
    no_server_home();
    const std::string missing = testing::TempDir() + "velm_no_such.mtx";
    for (const char *program : kPrograms) {
        SCOPED_TRACE(program);
        const ProgramResult r = run_program(program, {missing});
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, missing + ": No such file or directory\n");
        // A directory opens but cannot be read.
        const ProgramResult d = run_program(program, {testing::TempDir()});
        EXPECT_EQ(d.exit_status, 255);
        EXPECT_EQ(d.out, "");
        EXPECT_EQ(d.err.rfind("Error: mm_read_", 0), 0u) << d.err;
    }
}

class EmptyMatrix : public ProgramsOnServer {};

// Nothing to send, solve or copy: the run ends normally, with no complaint
// of the sanitizers either.
TEST_F(EmptyMatrix, EveryProgramRunsToItsEnd)
{
    const std::string path = server_.dir() + "/empty.mtx";
    std::ofstream(path) << "%%MatrixMarket matrix coordinate real general\n0 0 0\n";
    for (const char *program : kPrograms)
        for (const char *option : {"-m", ""}) {
            if (*option && std::string(program) == HIPREC_CLIENT) continue;
            SCOPED_TRACE(std::string(program) + " " + option);
            std::vector<std::string> args;
            if (*option) args.push_back(option);
            args.push_back(path);
            const ProgramResult r = run(program, args);
            EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
            EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
            const std::vector<std::string> lines = lines_of(r.out);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(),
                      path + ": 0 x 0 matrix" +
                          (program == std::string(BANDCLIENT) ? "" : " (0 elements)"));
        }
}

} // namespace
