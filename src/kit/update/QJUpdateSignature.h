#pragma once

#include <QString>

// Ed25519 signatures over a whole package. Keys and signatures are base64
// texts: a 32-byte public key and a 64-byte signature.
class QJUpdateSignature
{
public:
    // Whether the text decodes to a 32-byte key.
    static bool isValidKey(const QString &publicKeyBase64);
    // Whether the signature is valid for the bytes under the key; false with
    // *error set otherwise.
    static bool verify(const uchar *data, qint64 size, const QString &signatureBase64, const QString &publicKeyBase64,
                       QString *error);
};
