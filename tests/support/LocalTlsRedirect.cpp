/*
 * At construction, generates a P-256 key and a self-signed certificate, writes the certificate to
 * the given file as PEM, and loads the key and certificate into a server context. It then listens
 * on a loopback port that the system picks. A background thread accepts one connection at a time,
 * completes the TLS handshake, reads up to the end of the request head, counts the request, and
 * answers with a 302 to the fixed location before closing. The destructor sets stopping, joins the
 * thread and closes the listener.
 */
#include "support/LocalTlsRedirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

// Members are created in the order they are declared and freed in the opposite order by the
// destructor.
struct LocalTlsRedirect::Tls
{
    EVP_PKEY* key = EVP_EC_gen ("P-256");
    X509* certificate = X509_new();
    SSL_CTX* context = SSL_CTX_new (TLS_server_method());

    ~Tls()
    {
        SSL_CTX_free (context);
        X509_free (certificate);
        EVP_PKEY_free (key);
    }

    void addExtension (int nid, const char* value)
    {
        X509V3_CTX settings;
        X509V3_set_ctx_nodb (&settings);
        // The certificate is passed as both issuer and subject because it signs itself.
        // X509_add_ext stores a copy of the extension, so this one is freed here.
        X509V3_set_ctx (&settings, certificate, certificate, nullptr, nullptr, 0);
        auto* extension = X509V3_EXT_conf_nid (nullptr, &settings, nid, value);
        X509_add_ext (certificate, extension, -1);
        X509_EXTENSION_free (extension);
    }

    // A self-signed certificate for 127.0.0.1, valid for an hour.
    void makeCertificate (const juce::File& file)
    {
        // Version value 2 means X.509 v3, which is needed for the extensions added below.
        X509_set_version (certificate, 2);
        ASN1_INTEGER_set (X509_get_serialNumber (certificate), 1);
        // Validity starts a minute in the past, so a client whose clock is slightly behind still
        // accepts the certificate.
        X509_gmtime_adj (X509_getm_notBefore (certificate), -60);
        X509_gmtime_adj (X509_getm_notAfter (certificate), 3600);
        X509_set_pubkey (certificate, key);
        auto* name = X509_get_subject_name (certificate);
        X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) "127.0.0.1", -1, -1, 0);
        X509_set_issuer_name (certificate, name);
        addExtension (NID_basic_constraints, "critical,CA:TRUE");
        addExtension (NID_subject_alt_name, "IP:127.0.0.1");
        // Signing comes last, because the signature covers every field and extension set above.
        X509_sign (certificate, key, EVP_sha256());

        auto* out = BIO_new_file (file.getFullPathName().toRawUTF8(), "w");
        const auto written = out != nullptr && PEM_write_bio_X509 (out, certificate) == 1;
        BIO_free (out);
        if (! written || SSL_CTX_use_certificate (context, certificate) != 1 || SSL_CTX_use_PrivateKey (context, key) != 1)
            throw std::runtime_error ("cannot make a certificate for 127.0.0.1");
    }
};

LocalTlsRedirect::LocalTlsRedirect (const juce::File& certificateFile, const juce::String& target)
    : tls (std::make_unique<Tls>()), location (target.toStdString())
{
    // The certificate is made before the socket opens, so a failure throws before any thread
    // exists.
    tls->makeCertificate (certificateFile);

    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0
        || ::getsockname (listener, (sockaddr*) &address, &length) != 0 || ::listen (listener, 8) != 0)
        throw std::runtime_error ("cannot listen on 127.0.0.1");
    port = ntohs (address.sin_port);
    thread = std::thread ([this] { serve(); });
}

LocalTlsRedirect::~LocalTlsRedirect()
{
    stopping = true;
    thread.join();
    ::close (listener);
}

juce::String LocalTlsRedirect::baseUrl() const
{
    return "https://127.0.0.1:" + juce::String (port);
}

void LocalTlsRedirect::serve()
{
    while (! stopping)
    {
        pollfd entry { listener, POLLIN, 0 };
        // The 10 ms poll lets the loop notice stopping soon after the destructor sets it.
        if (::poll (&entry, 1, 10) <= 0)
            continue;
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // A client that stops talking cannot hold the server past this.
        const timeval limit { 5, 0 };
        ::setsockopt (connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof (limit));
        answer (connection);
        ::close (connection);
    }
}

void LocalTlsRedirect::answer (int connection)
{
    auto* session = SSL_new (tls->context);
    SSL_set_fd (session, connection);
    // A handshake that fails, for example because the client rejects the certificate, is not
    // counted and gets no reply.
    if (SSL_accept (session) == 1)
    {
        std::string request;
        char buffer[4096];
        int got = 0;
        // Only the head is read, and any body is ignored. Reading also ends when the 5-second
        // receive limit passes, and the request is still counted and answered.
        while (request.find ("\r\n\r\n") == std::string::npos && (got = SSL_read (session, buffer, sizeof (buffer))) > 0)
            request.append (buffer, (size_t) got);
        ++requests;
        // Content-Length 0 tells the client that the reply ends after the head.
        const auto reply = "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SSL_write (session, reply.data(), (int) reply.size());
        // Sends the TLS close notice before the socket is closed.
        SSL_shutdown (session);
    }
    SSL_free (session);
}
