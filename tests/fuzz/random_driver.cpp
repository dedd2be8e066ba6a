// Stands in for libFuzzer where clang cannot build with it: feeds a fuzz target its seed files,
// then a fixed number of inputs mutated from them with a fixed seed. Takes libFuzzer's
// -runs=N and corpus folders; other options are ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);

namespace {

void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 100000;
    std::vector<std::string> seeds{""};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::stol(arg.substr(6));
        } else if (!arg.empty() && arg.front() != '-' && std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                std::ifstream in(entry.path(), std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    for (const auto& seed : seeds) run(seed);

    // Bytes that mean something to parsers of addresses and lists, and a few that should not.
    const std::string alphabet = std::string("/:?#[]@.%|*()-_~ \t\r\nazAZ09") + '\0' + "\x7f\x80\xc3\xff";
    std::mt19937 random(1);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (long i = 0; i < runs; ++i) {
        std::string input = seeds[pick(seeds.size())];
        const std::size_t edits = 1 + pick(8);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = input.empty() ? 0 : pick(input.size() + 1);
            switch (pick(4)) {
                case 0: input.insert(at, 1, alphabet[pick(alphabet.size())]); break;
                case 1: if (at < input.size()) input.erase(at, 1 + pick(4)); break;
                case 2: if (at < input.size()) input[at] = static_cast<char>(pick(256)); break;
                default: {
                    const auto& other = seeds[pick(seeds.size())];
                    if (!other.empty()) input.insert(at, other.substr(pick(other.size())));
                }
            }
        }
        run(input);
    }
    std::printf("Done %ld runs of random inputs\n", runs);
    return 0;
}
