#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// A fresh Ed25519 key pair made with OpenSSL, to sign test packages.
class QJTestSigningKey
{
public:
    QJTestSigningKey();
    ~QJTestSigningKey();

    // Base64 of the 32-byte public key, as a bundle declares it.
    QString publicKeyBase64() const;
    // Base64 of the signature over the bytes.
    QString sign(const QByteArray &bytes) const;

private:
    EVP_PKEY *m_key = nullptr;
};
