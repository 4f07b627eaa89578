#!/usr/bin/env bash
# Makes the test signer's files at test time (nothing signed is kept in the tree):
#   make-test-signer.sh OUT_DIR SOME_PE_FILE
# OUT_DIR receives good.dll (signed by "Lumora Test Signer"), foreign.dll (signed by "Someone
# Else"), chinese.dll (signed by "Lumora 软件", a name outside ASCII), tampered.dll (good.dll with
# one byte changed) and plain.dll (unsigned).
set -euo pipefail
out=$1
pe=$(realpath "$2")
rm -rf "$out" && mkdir -p "$out"
cd "$out"
sign_as() {  # subject file
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -utf8 -subj "/CN=$1" -keyout "$2.key" -out "$2.crt" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" >/dev/null 2>&1
  osslsigncode sign -certs "$2.crt" -key "$2.key" -h sha256 -in plain.dll -out "$2.dll" >/dev/null
}
cp "$pe" plain.dll
sign_as "Lumora Test Signer" good
sign_as "Someone Else" foreign
sign_as "Lumora 软件" chinese
cp good.dll tampered.dll
# One byte in the middle of the code changes, the signature stays.
printf '\x55' | dd of=tampered.dll bs=1 seek=$(( $(stat -c %s plain.dll) / 2 )) conv=notrunc status=none
rm -f ./*.key
