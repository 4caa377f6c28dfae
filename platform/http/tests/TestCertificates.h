// Certificates of the loopback TLS servers, made at run time with openssl:
// a CA of its own and a server certificate for 127.0.0.1 and localhost
// signed by it. Nothing is taken from the machine's CA set.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace http_test {

struct TestCertificates {
  std::string caFile;    // the CA's certificate (PEM)
  std::string certFile;  // the server's certificate (PEM)
  std::string keyFile;   // the server's key (PEM)
  std::string error;     // why they could not be made
  bool Ok() const { return error.empty(); }
};

// altNames: the names the server's certificate is good for.
inline TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                             const std::string& altNames = "IP:127.0.0.1,DNS:localhost") {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  TestCertificates c;
  const std::string dir = folder.string() + "/";
  c.caFile = dir + "ca.pem";
  c.certFile = dir + "server.pem";
  c.keyFile = dir + "server.key";
  std::ofstream(dir + "server.ext") << "basicConstraints=CA:FALSE\n"
                                    << "subjectAltName=" << altNames << "\n";
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", dir + "ca.key", "-out", c.caFile, "-days", "2", "-subj", "/CN=Fenwright Test CA"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
       c.keyFile, "-out", dir + "server.csr", "-subj", "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", dir + "server.csr", "-CA", c.caFile, "-CAkey", dir + "ca.key",
       "-CAcreateserial", "-out", c.certFile, "-days", "2", "-extfile", dir + "server.ext"},
  };
  for (const auto& argv : steps) {
    platform::process::RunResult r = platform::process::Run(argv, {}, 30000);
    if (!r.Succeeded()) {
      c.error = argv[1] + ": " + (r.started ? r.output : r.error);
      return c;
    }
  }
  return c;
}

}  // namespace http_test
