/*
 * Loads a PEM certificate and private key into an OpenSSL server context after checking that the
 * key belongs to the certificate. It then limits the context to TLS 1.2 and later, with the listed
 * suites for TLS 1.2. Each failure comes back as a Result failure with status 1 and a message
 * naming the file, with the earliest queued OpenSSL error appended when there is one.
 */
#include "tls_setup.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace kestrel {

namespace {

// ECDHE key exchange with AES-GCM or ChaCha20-Poly1305 for TLS 1.2; TLS 1.3 has only such
// suites and keeps OpenSSL's defaults.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

std::string openssl_error() {
  // Takes the oldest queued error and then clears the rest, so none of them shows up in a later
  // message.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(": ") + text;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

Result<Done> configure_tls(SSL_CTX& ctx, const std::string& cert_file,
                           const std::string& key_file) {
  File cert_in(std::fopen(cert_file.c_str(), "r"));
  if (!cert_in) return fail(1, "cannot read the TLS certificate " + cert_file);
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      PEM_read_X509(cert_in.get(), nullptr, nullptr, nullptr), X509_free);
  // The certificate is parsed here only to check the key against it; the context loads the file
  // again below, together with any chain certificates that follow it.
  if (!cert) return fail(1, "no PEM certificate in " + cert_file + openssl_error());
  File key_in(std::fopen(key_file.c_str(), "r"));
  if (!key_in) return fail(1, "cannot read the TLS key " + key_file);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_PrivateKey(key_in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!key) return fail(1, "no unencrypted PEM private key in " + key_file + openssl_error());
  // A key of another certificate, or of another type, would load and then fail every handshake.
  if (X509_check_private_key(cert.get(), key.get()) != 1) {
    // A mismatch leaves errors in the queue; they are cleared so they are not appended to a later
    // message.
    ERR_clear_error();
    return fail(
        1, "the TLS key in " + key_file + " does not belong to the certificate in " + cert_file);
  }
  if (SSL_CTX_use_certificate_chain_file(&ctx, cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey(&ctx, key.get()) != 1 || SSL_CTX_check_private_key(&ctx) != 1)
    return fail(1, "cannot use the TLS certificate and key" + openssl_error());

  if (SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_cipher_list(&ctx, kTls12Ciphers) != 1)
    return fail(1, "cannot set the TLS versions and suites" + openssl_error());
  SSL_CTX_set_options(
      &ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  return Done{};
}

}  // namespace kestrel
