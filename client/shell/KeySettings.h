// The keys with which the programs scramble and sign their files. They are
// settings, not constants: each is read from the section [keys] of the
// profile file keys.ini in the program folder, and one that is absent or
// malformed takes its built-in default, so files made by earlier builds
// still read.
//
//   ConfigDigestPrefix, ConfigDigestSuffix   upper-case Latin letters
//   FileHeadKey                              10 lower-case Latin letters
//   AccessKeyLead                            6 printable ASCII characters
//   AccessKeyTrail                           10 printable ASCII characters
//   WebHashSuffix                            10 decimal digits
//   UpdatePublicKey                          64 hexadecimal digits (none by default)
//
// The client, the printer tool and the key tool read the same file. The
// file is read once, at the first use of a key. Any thread.
#pragma once

#include <string>

namespace KeySettings {

// The two words around the Logo value in the configuration's digest.
std::string configDigestPrefix();
std::string configDigestSuffix();
// The key of the file-head scramble shared with the printer tool and the
// seal images.
std::string fileHeadKey();
// The two words around the values of the account access digest.
std::string accessKeyLead();
std::string accessKeyTrail();

// The digits after the values of the web fax service's hashcode; the
// service expects the built-in ones unless its operator changed them.
std::string webHashSuffix();
// The Ed25519 public key (32 bytes as hexadecimal) that update files must be
// signed with; empty when none is set, and then no update file is trusted.
std::string updatePublicKey();

// Names the settings file (a system path); "" restores keys.ini in the
// program folder. The file is read again at the next use.
void setFile(const std::string& systemPath);

}  // namespace KeySettings
