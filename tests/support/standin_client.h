#pragma once
// Talks to the stand-in of the maker's server (tests/standins/server) from a test: scripts an
// answer for a path and reads the request log. The server's address comes from
// LUMORA_TEST_SERVER ("127.0.0.1:PORT"); tests that need it skip when it is unset.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

namespace lumora::test {

inline std::string StandinAddress() {
  const char* s = std::getenv("LUMORA_TEST_SERVER");
  return s ? s : "";
}

// "http://127.0.0.1:PORT"
inline std::string StandinBase() { return "http://" + StandinAddress(); }

// One HTTP/1.0 request over a plain socket; returns the answer's body ("" on failure).
inline std::string StandinRequest(const std::string& method, const std::string& target, const std::string& body = "") {
  std::string address = StandinAddress();
  size_t colon = address.find(':');
  if (colon == std::string::npos) return "";
#ifdef _WIN32
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return "";
  auto closeSocket = [&] { closesocket(s); };
#else
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return "";
  auto closeSocket = [&] { close(s); };
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<unsigned short>(std::atoi(address.c_str() + colon + 1)));
  addr.sin_addr.s_addr = htonl(0x7F000001);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    closeSocket();
    return "";
  }
  std::string request = method + " " + target + " HTTP/1.0\r\nHost: " + address +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  size_t sent = 0;
  while (sent < request.size()) {
    int n = send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buf[4096];
  for (;;) {
    int n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  closeSocket();
  size_t split = answer.find("\r\n\r\n");
  return split == std::string::npos ? "" : answer.substr(split + 4);
}

// Scripts the answer to GET path. chunkDelayMs > 0 sends it in 4096-byte pieces with that pause;
// dropAfter >= 0 announces the whole body but breaks the connection after that many bytes.
inline bool StandinAnswer(const std::string& path, const std::string& body, int status = 200, int chunkDelayMs = 0,
                          long long dropAfter = -1) {
  std::string target = "/__answer?path=" + path + "&status=" + std::to_string(status) +
                       "&type=application/octet-stream&chunk_delay_ms=" + std::to_string(chunkDelayMs);
  if (dropAfter >= 0) target += "&drop_after=" + std::to_string(dropAfter);
  return StandinRequest("PUT", target, body) == "ok";
}

// Scripts an answer with further options of the stand-in ("method=HEAD&location=...&no_length=1&
// append=1", see tests/standins/server/main.cpp), type text/xml unless options name one.
inline bool StandinScript(const std::string& path, const std::string& body, int status, const std::string& options) {
  std::string target = "/__answer?path=" + path + "&status=" + std::to_string(status);
  if (options.find("type=") == std::string::npos) target += "&type=text/xml";
  if (!options.empty()) target += "&" + options;
  return StandinRequest("PUT", target, body) == "ok";
}

inline std::string StandinLog() { return StandinRequest("GET", "/__log"); }

#define LUMORA_NEEDS_STANDIN()                                                  \
  do {                                                                          \
    if (::lumora::test::StandinAddress().empty())                               \
      GTEST_SKIP() << "LUMORA_TEST_SERVER is not set (the stand-in server)";     \
  } while (0)

}  // namespace lumora::test
