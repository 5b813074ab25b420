// The TLS side of the listener: the certificate and its key, checked to belong together before
// the service starts; TLS 1.2 and 1.3 only, with forward-secret AEAD suites; no renegotiation.
#pragma once

#include <openssl/ssl.h>

#include <string>

#include "result.h"

namespace kestrel {

// Sets up `ctx` for serving with the PEM certificate (chain) and private key in these files.
// Fails with a message for the operator when a file cannot be read or the key is not the
// certificate's.
Result<Done> configure_tls(SSL_CTX& ctx, const std::string& cert_file, const std::string& key_file);

}  // namespace kestrel
