// The web page's files: a fixed list of names, each with the type the browser needs to run it.
#include "web_page_routes.h"

#include <string>

#include "file_bytes.h"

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
                        std::optional<std::string> bytes = readFileBytes(file);
                        if (!bytes) {
                            reply.set(500, "cannot read " + name, "text/plain");
                            return;
                        }
                        const std::string extension = file.extension().string();
                        const char* type = extension == ".html"   ? "text/html; charset=utf-8"
                                           : extension == ".js"   ? "text/javascript"
                                           : extension == ".wasm" ? "application/wasm"
                                                                  : "application/octet-stream";
                        reply.set(200, std::move(*bytes), type);
                        // A rebuilt page is taken at the next load.
                        reply.setHeader("Cache-Control", "no-cache");
                    },
                .example = "/weighin.js"});
}

}  // namespace studio
