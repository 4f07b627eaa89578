// Stand-in of a timestamp authority (RFC 3161 over HTTP) on 127.0.0.1, for the signing test: each
// POSTed query is answered by `openssl ts -reply` with the authority named in an OpenSSL
// configuration file (its [tsa] section: signer certificate, key, serial file, policy).
//
//   tsa_standin --config FILE [--port-file FILE]
//
// Every query and answer lives in a private temporary folder; the command line run for it holds
// only our own paths, never anything from the request.
#include <httplib.h>

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--config") config = argv[i + 1];
    else if (opt == "--port-file") portFile = argv[i + 1];
  }
  if (config.empty()) {
    std::fprintf(stderr, "usage: tsa_standin --config FILE [--port-file FILE]\n");
    return 2;
  }
  char tmpl[] = "/tmp/tsa_standin.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string work = tmpl;
  std::mutex one;  // openssl ts keeps a serial file: one answer at a time
  std::atomic<int> n{0};

  httplib::Server server;
  server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(one);
    std::string base = work + "/" + std::to_string(n++);
    {
      std::ofstream q(base + ".tsq", std::ios::binary);
      q.write(req.body.data(), static_cast<std::streamsize>(req.body.size()));
    }
    std::string cmd = "openssl ts -reply -config " + Quote(config) + " -queryfile " + Quote(base + ".tsq") +
                      " -out " + Quote(base + ".tsr") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      res.status = 500;
      return;
    }
    std::ifstream r(base + ".tsr", std::ios::binary);
    std::string reply((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    res.set_content(reply, "application/timestamp-reply");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  if (!portFile.empty()) {
    std::ofstream(portFile) << port;
  }
  std::printf("tsa_standin listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
