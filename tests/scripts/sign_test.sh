#!/usr/bin/env bash
# scripts/sign.sh with a certificate given as a build input: a PFX with a password from the
# environment signs a program (SHA-256, verifiable), the signer's name arrives in GBK for
# Edition.ini, the password shows in no output, and a wrong password fails loudly. With a
# timestamp authority configured (the stand-in on 127.0.0.1) the signature carries its RFC 3161
# timestamp; without one it carries none; with one that does not answer, signing fails.
#   sign_test.sh SOME_PE_FILE [TSA_STANDIN]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pe=$(realpath "$1")
tsa_standin=$(realpath "${2:-$root/build/native/tests/standins/tsa/tsa_standin}")
work=$(mktemp -d)
tsa_pid=""
trap '[ -n "$tsa_pid" ] && kill "$tsa_pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "sign_test: $*"; exit 1; }
secret='pa ss$wörd'
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -utf8 -subj "/O=Lumora Ltd/CN=Lumora 软件" -keyout k.pem \
  -out c.pem -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 || fail "no test certificate"
LUMORA_SIGN_PASSWORD=$secret openssl pkcs12 -export -in c.pem -inkey k.pem -out cert.pfx \
  -passout env:LUMORA_SIGN_PASSWORD || fail "no PFX"
osslsigncode remove-signature -in "$pe" -out prog.exe >/dev/null 2>&1 || cp "$pe" prog.exe

export LUMORA_SIGN_PFX=$work/cert.pfx LUMORA_SIGN_PASSWORD=$secret
unset LUMORA_SIGN_TIMESTAMP_URL  # the first signature is made without an authority
"$root/scripts/sign.sh" init sd >out.log 2>&1 || fail "init failed: $(cat out.log)"
"$root/scripts/sign.sh" sign sd prog.exe >>out.log 2>&1 || fail "sign failed: $(cat out.log)"
[ "$(iconv -f GBK -t UTF-8 sd/subject.txt)" = "Lumora 软件" ] || fail "subject is '$(cat sd/subject.txt)'"
[ ! -e sd/test.crt ] || fail "a test certificate was made although a PFX was given"
osslsigncode verify -CAfile c.pem -in prog.exe >verify.log 2>&1 || fail "signature does not verify"
grep -qi 'digest algorithm *: *sha256' verify.log || fail "not SHA-256"
LUMORA_SIGN_PASSWORD=wrong "$root/scripts/sign.sh" init sd2 >>out.log 2>&1 && fail "a wrong password was accepted"
! grep -rqF "$secret" out.log sd || fail "the password appears in the output or the signing folder"
# The timestamp authority: its own certificate (time stamping only), served by the stand-in.
mkdir tsa
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lumora Test TSA" -keyout tsa/tsa.key \
  -out tsa/tsa.crt -addext "extendedKeyUsage=critical,timeStamping" >/dev/null 2>&1 || fail "no TSA certificate"
echo 01 >tsa/serial
cat >tsa/tsa.cnf <<EOF
[ tsa ]
default_tsa = tsa1
[ tsa1 ]
serial = $work/tsa/serial
signer_cert = $work/tsa/tsa.crt
certs = $work/tsa/tsa.crt
signer_key = $work/tsa/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
EOF
[ -x "$tsa_standin" ] || fail "no timestamp stand-in at $tsa_standin (build the native tree)"
"$tsa_standin" --config tsa/tsa.cnf --port-file tsa/port >tsa/log 2>&1 &
tsa_pid=$!
for _ in $(seq 1 100); do [ -s tsa/port ] && break; sleep 0.05; done
[ -s tsa/port ] || fail "the timestamp stand-in did not start"
stamped() {
  osslsigncode verify -CAfile c.pem -TSA-CAfile tsa/tsa.crt -in "$1" >"$1.verify" 2>&1
  grep -q 'Timestamp Server Signature verification: ok' "$1.verify"
}

stamped prog.exe && fail "a signature without a configured authority carries a timestamp"
osslsigncode remove-signature -in prog.exe -out ts.exe >/dev/null 2>&1 || fail "cannot unsign"
LUMORA_SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat tsa/port)/" "$root/scripts/sign.sh" sign sd ts.exe >>out.log 2>&1 \
  || fail "sign with a timestamp failed: $(cat out.log)"
stamped ts.exe || fail "no valid timestamp: $(cat ts.exe.verify)"

# An authority that does not answer: the build stops with a clear message, the file as it was.
osslsigncode remove-signature -in prog.exe -out down.exe >/dev/null 2>&1 || fail "cannot unsign"
cp down.exe down.before
LUMORA_SIGN_TIMESTAMP_URL="http://127.0.0.1:9/" "$root/scripts/sign.sh" sign sd down.exe >down.log 2>&1 \
  && fail "signing succeeded although the timestamp authority did not answer"
grep -q 'LUMORA_SIGN_TIMESTAMP_URL' down.log || fail "no clear message: $(cat down.log)"
cmp -s down.exe down.before || fail "a failed signing changed the file"
! grep -rqF "$secret" out.log down.log sd || fail "the password appears in the output or the signing folder"
echo "sign_test: ok"
