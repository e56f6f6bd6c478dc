// Started by the print processor in the tests: writes its one argument and
// the spool path it was given to the file SPOOL_PROBE_OUT names.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* spool = std::getenv("SPOOL_FILE");
    const char* out = std::getenv("SPOOL_PROBE_OUT");
    if (argc != 2 || !spool || !out)
        return 2;
    const std::string seen = out;
    const std::string part = seen + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        return 3;
    std::fprintf(f, "%s\n%s\n", argv[1], spool);
    std::fclose(f);
    return std::rename(part.c_str(), seen.c_str()) == 0 ? 0 : 4;
}
