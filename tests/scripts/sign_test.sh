#!/usr/bin/env bash
# scripts/sign.sh with a certificate given as a build input: a PFX with a password from the
# environment signs a program (SHA-256, verifiable), the signer's name arrives in GBK for
# Edition.ini, the password shows in no output, and a wrong password fails loudly.
#   sign_test.sh SOME_PE_FILE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "sign_test: $*"; exit 1; }
secret='pa ss$wörd'
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -utf8 -subj "/O=Lumora Ltd/CN=Lumora 软件" -keyout k.pem \
  -out c.pem -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 || fail "no test certificate"
LUMORA_SIGN_PASSWORD=$secret openssl pkcs12 -export -in c.pem -inkey k.pem -out cert.pfx \
  -passout env:LUMORA_SIGN_PASSWORD || fail "no PFX"
osslsigncode remove-signature -in "$pe" -out prog.exe >/dev/null 2>&1 || cp "$pe" prog.exe

export LUMORA_SIGN_PFX=$work/cert.pfx LUMORA_SIGN_PASSWORD=$secret
"$root/scripts/sign.sh" init sd >out.log 2>&1 || fail "init failed: $(cat out.log)"
"$root/scripts/sign.sh" sign sd prog.exe >>out.log 2>&1 || fail "sign failed: $(cat out.log)"
[ "$(iconv -f GBK -t UTF-8 sd/subject.txt)" = "Lumora 软件" ] || fail "subject is '$(cat sd/subject.txt)'"
[ ! -e sd/test.crt ] || fail "a test certificate was made although a PFX was given"
osslsigncode verify -CAfile c.pem -in prog.exe >verify.log 2>&1 || fail "signature does not verify"
grep -qi 'digest algorithm *: *sha256' verify.log || fail "not SHA-256"
LUMORA_SIGN_PASSWORD=wrong "$root/scripts/sign.sh" init sd2 >>out.log 2>&1 && fail "a wrong password was accepted"
! grep -rqF "$secret" out.log sd || fail "the password appears in the output or the signing folder"
echo "sign_test: ok"
