// Stand-in for the maker's server on 127.0.0.1, for the tests.
//
//   standin_server --port N [--root DIR] [--port-file FILE]
//
// GET/HEAD/POST of any path answers, in this order: a scripted answer set for that method and path
// (query string ignored), else one set for that path and any method, else the file of that path
// under --root, else 404. Control paths:
//   PUT  /__answer?path=/v2/x.php[&status=200][&type=text/html][&delay_ms=0][&chunk_delay_ms=0]
//                 [&method=HEAD][&location=URL][&no_length=1][&append=1][&drop_after=N]
//        body = the answer; chunk_delay_ms sends it in 4096-byte pieces with that pause between;
//        method answers only that method; location adds a Location header (a redirect with
//        status=302); no_length sends the body chunked, without a length; append queues the
//        answer after those already set for the path: each request takes the first of the queue,
//        and the last one stays for every request after it; drop_after declares the whole body
//        (Content-Length) but closes the connection after its first N bytes, as a connection
//        that breaks mid-download.
//   GET  /__log     every request so far, one "METHOD target" line each, then "BODY " + body if any
//   POST /__reset   forget answers and log
//   POST /__quit    stop the server
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Answer {
  int status = 200;
  std::string type = "text/html";
  std::string body;
  int delayMs = 0;
  int chunkDelayMs = 0;
  std::string location;
  bool noLength = false;
  long long dropAfter = -1;  // bytes sent before the connection is cut; -1: the whole body
};

std::mutex g_lock;
// Keyed by method + " " + path; method "*" answers every method.
std::map<std::string, std::deque<Answer>> g_answers;
std::string g_log;
std::string g_root;

int IntParam(const httplib::Request& req, const char* name, int def) {
  return req.has_param(name) ? std::atoi(req.get_param_value(name).c_str()) : def;
}

void Serve(const httplib::Request& req, httplib::Response& res) {
  Answer answer;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log += req.method + " " + req.target + "\n";
    if (!req.body.empty()) g_log += "BODY " + req.body + "\n";
    auto it = g_answers.find(req.method + " " + req.path);
    if (it == g_answers.end()) it = g_answers.find("* " + req.path);
    if (it != g_answers.end() && !it->second.empty()) {
      answer = it->second.front();
      if (it->second.size() > 1) it->second.pop_front();
      found = true;
    }
  }
  if (!found && !g_root.empty() && req.path.find("..") == std::string::npos) {
    std::ifstream in(g_root + req.path, std::ios::binary);
    if (in) {
      std::ostringstream ss;
      ss << in.rdbuf();
      answer.body = ss.str();
      answer.type = "application/octet-stream";
      found = true;
    }
  }
  if (!found) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
  res.status = answer.status;
  if (!answer.location.empty()) res.set_header("Location", answer.location);
  if (answer.noLength) {
    auto body = std::make_shared<std::string>(answer.body);
    int pause = answer.chunkDelayMs;
    res.set_chunked_content_provider(answer.type.c_str(), [body, pause](size_t offset, httplib::DataSink& sink) {
      if (offset >= body->size()) {
        sink.done();
        return true;
      }
      size_t n = std::min<size_t>(body->size() - offset, 4096);
      sink.write(body->data() + offset, n);
      if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      return true;
    });
    return;
  }
  if (answer.chunkDelayMs <= 0 && answer.dropAfter < 0) {
    res.set_content(answer.body, answer.type.c_str());
    return;
  }
  auto body = std::make_shared<std::string>(answer.body);
  int pause = answer.chunkDelayMs;
  size_t limit = answer.dropAfter < 0 ? body->size() : static_cast<size_t>(answer.dropAfter);
  res.set_content_provider(body->size(), answer.type.c_str(),
                           [body, pause, limit](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Refusing to provide more makes the server close the connection.
                             if (offset >= limit) return false;
                             size_t n = std::min<size_t>({length, 4096, limit - offset});
                             sink.write(body->data() + offset, n);
                             if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                             return true;
                           });
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--port") port = std::atoi(argv[i + 1]);
    else if (opt == "--root") g_root = argv[i + 1];
    else if (opt == "--port-file") portFile = argv[i + 1];
  }
  httplib::Server server;
  server.Put("/__answer", [](const httplib::Request& req, httplib::Response& res) {
    Answer a;
    a.status = IntParam(req, "status", 200);
    if (req.has_param("type")) a.type = req.get_param_value("type");
    a.delayMs = IntParam(req, "delay_ms", 0);
    a.chunkDelayMs = IntParam(req, "chunk_delay_ms", 0);
    if (req.has_param("drop_after")) a.dropAfter = std::atoll(req.get_param_value("drop_after").c_str());
    a.body = req.body;
    if (req.has_param("location")) a.location = req.get_param_value("location");
    a.noLength = IntParam(req, "no_length", 0) != 0;
    std::string method = req.has_param("method") ? req.get_param_value("method") : "*";
    std::lock_guard<std::mutex> lock(g_lock);
    std::deque<Answer>& queue = g_answers[method + " " + req.get_param_value("path")];
    if (IntParam(req, "append", 0) == 0) queue.clear();
    queue.push_back(a);
    res.set_content("ok", "text/plain");
  });
  server.Get("/__log", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(g_lock);
    res.set_content(g_log, "text/plain");
  });
  server.Post("/__reset", [](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_answers.clear();
    g_log.clear();
    res.set_content("ok", "text/plain");
  });
  server.Post("/__quit", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
    server.stop();
  });
  server.Get(".*", Serve);
  server.Post(".*", Serve);
  if (port == 0) port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "standin_server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  if (!portFile.empty()) {
    std::ofstream(portFile) << port << "\n";
  }
  std::printf("standin_server listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
