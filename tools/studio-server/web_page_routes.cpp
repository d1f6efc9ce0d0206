// The web page's files: a fixed list of names, each with the type the browser needs to run it.
#include "web_page_routes.h"

#include <fstream>
#include <string>

namespace studio {

void addWebPageRoutes(RouteTable& routes, const std::filesystem::path& folder) {
    routes.add({.method = "GET",
                .pattern = "/(index\\.html|weighin\\.js|weighin\\.wasm|weighin\\.data)?",
                .caller = Caller::Anyone,
                .body = {},
                .handler =
                    [folder](const HttpRequest& request, HttpReply& reply, const SignedIn*) {
                        const std::string name = request.matches.size() > 1 && !request.matches[1].empty()
                                                     ? request.matches[1]
                                                     : std::string("index.html");
                        const std::filesystem::path file = folder / name;
                        std::error_code error;
                        if (!std::filesystem::is_regular_file(file, error)) {
                            reply.set(404, "Not Found", "text/plain");
                            return;
                        }
                        // Read in one go at the file's size: the wasm is several megabytes, and the
                        // page waits for its first byte.
                        const auto size = std::filesystem::file_size(file, error);
                        std::ifstream in(file, std::ios::binary);
                        std::string bytes(error ? 0 : static_cast<std::size_t>(size), '\0');
                        if (error || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
                            in.peek() != std::ifstream::traits_type::eof()) {
                            reply.set(500, "cannot read " + name, "text/plain");
                            return;
                        }
                        const std::string extension = file.extension().string();
                        const char* type = extension == ".html"   ? "text/html; charset=utf-8"
                                           : extension == ".js"   ? "text/javascript"
                                           : extension == ".wasm" ? "application/wasm"
                                                                  : "application/octet-stream";
                        reply.set(200, std::move(bytes), type);
                        // A rebuilt page is taken at the next load.
                        reply.setHeader("Cache-Control", "no-cache");
                    },
                .example = "/weighin.js"});
}

}  // namespace studio
