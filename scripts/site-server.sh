#!/usr/bin/env bash
# Serves a published site with Debian's nginx and the repository's configuration, on 127.0.0.1
# only, from a prefix folder of its own (configuration, logs, pid, temporary files):
#   scripts/site-server.sh start PREFIX SITE [PORT]   prints the port (a free one unless given)
#   scripts/site-server.sh stop PREFIX                ends that nginx and waits for it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?usage: site-server.sh start PREFIX SITE [PORT] | stop PREFIX}
prefix=$(mkdir -p "${2:?prefix folder}" && cd "$2" && pwd)
nginx=${LUMORA_NGINX:-/usr/sbin/nginx}

case $cmd in
  start)
    site=$(cd "${3:?site folder}" && pwd)
    port=${4:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
    mkdir -p "$prefix/logs" "$prefix/tmp"
    cat > "$prefix/nginx.conf" <<CONF
worker_processes 2;
pid $prefix/nginx.pid;
error_log $prefix/logs/error.log warn;
events { worker_connections 1024; }
http {
    include /etc/nginx/mime.types;
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 30;
    client_body_temp_path $prefix/tmp/body;
    proxy_temp_path $prefix/tmp/proxy;
    fastcgi_temp_path $prefix/tmp/fastcgi;
    uwsgi_temp_path $prefix/tmp/uwsgi;
    scgi_temp_path $prefix/tmp/scgi;
    log_format lumora_site '\$remote_addr [\$time_local] "\$request_method \$uri" \$status \$body_bytes_sent';
    access_log $prefix/logs/access.log lumora_site;
    server {
        listen 127.0.0.1:$port;
        root $site;
        include $root/site/nginx/lumora-site.conf;
    }
}
CONF
    "$nginx" -t -q -p "$prefix" -c "$prefix/nginx.conf" || { echo "site-server: nginx refuses the configuration" >&2; exit 1; }
    rm -f "$prefix/nginx.pid"
    "$nginx" -p "$prefix" -c "$prefix/nginx.conf"  # goes into the background once it listens
    for _ in $(seq 1 100); do [ -s "$prefix/nginx.pid" ] && break; sleep 0.05; done
    [ -s "$prefix/nginx.pid" ] || { echo "site-server: nginx did not start" >&2; cat "$prefix/logs/error.log" >&2; exit 1; }
    echo "$port" > "$prefix/port"
    echo "$port"
    ;;
  stop)
    [ -s "$prefix/nginx.pid" ] || exit 0
    pid=$(cat "$prefix/nginx.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    rm -f "$prefix/nginx.pid"
    ;;
  *) echo "site-server: unknown command $cmd" >&2; exit 2 ;;
esac
