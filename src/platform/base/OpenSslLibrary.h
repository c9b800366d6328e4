#pragma once
// OpenSSL, loaded the first time the program needs it (see RuntimeLibrary.h):
// libcrypto when a secret is first sealed or read or an SMTP exchange needs
// random bytes, libssl when an SMTP connection first starts TLS. The program
// does not link either; it is built against their headers and calls the
// functions below through one table each.
//
// Some of OpenSSL's names are macros over another function; the table holds
// the function they expand to, called as the macro would call it:
//     SSL_CTX_set_min_proto_version(ctx, v) -> SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, v, nullptr)
//     SSL_CTX_set_mode(ctx, m)              -> SSL_CTX_ctrl(ctx, SSL_CTRL_MODE, m, nullptr)
//     SSL_set_tlsext_host_name(ssl, name)   -> SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME,
//                                                       TLSEXT_NAMETYPE_host_name, name)
//
// Both loaders are safe to call from any thread; the tables never change once
// loaded and stay until the process ends.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QString>

namespace OpenSsl {

// The functions of libcrypto the program calls, under their own names.
struct CryptoFunctions {
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string = nullptr;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl = nullptr;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex = nullptr;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex = nullptr;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex = nullptr;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex = nullptr;
};

// The functions of libssl the program calls, with libcrypto's.
struct TlsFunctions : CryptoFunctions {
    decltype(&::TLS_client_method) TLS_client_method = nullptr;
    decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
    decltype(&::SSL_CTX_up_ref) SSL_CTX_up_ref = nullptr;
    decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations = nullptr;
    decltype(&::SSL_new) SSL_new = nullptr;
    decltype(&::SSL_free) SSL_free = nullptr;
    decltype(&::SSL_set_fd) SSL_set_fd = nullptr;
    decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
    decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
    decltype(&::SSL_set1_host) SSL_set1_host = nullptr;
    decltype(&::SSL_connect) SSL_connect = nullptr;
    decltype(&::SSL_read) SSL_read = nullptr;
    decltype(&::SSL_write) SSL_write = nullptr;
    decltype(&::SSL_pending) SSL_pending = nullptr;
    decltype(&::SSL_get_error) SSL_get_error = nullptr;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
    decltype(&::SSL_shutdown) SSL_shutdown = nullptr;
};

// libcrypto's table, loaded at the first call; nullptr, with the reason
// (which library or function is missing) in *error, when it cannot be had.
// Asked again, the same answer without trying again.
const CryptoFunctions* Crypto(QString* error);
// libssl's table (libcrypto's too), the same way.
const TlsFunctions* Tls(QString* error);

// Tests: the shared-object names to load instead of OpenSSL's (nullptr keeps
// OpenSSL's own), before the first call to either loader.
void SetSharedObjectNamesForTesting(const char* crypto, const char* ssl);

} // namespace OpenSsl
