#!/usr/bin/env python3
"""Writes the maker's site: every answer the programs ask the server for, as static files.

    publish.py --out SITE --base http://HOST[:PORT] --version V
               --templates DIR --release DIR|ZIP --menu DIR
               [--menu-version V] [--pages DIR] [--local-manifest FILE] [--allow-unsigned]
               [--edition NAME [--templates DIR] [--release DIR|ZIP] [--menu DIR]
                               [--version V] [--menu-version V]] ...

The options before the first --edition make the default site; the ones after an --edition NAME
make that edition's own answers under e/NAME/, and whatever an edition does not give is answered
from the default (the web server's fallback rule).

What it writes (SITE is replaced as a whole; it must be empty, missing or an earlier site):
    v2/version.php   the template version list (every template: id, version, name, package, size)
    v2/template.php  the chooser page
    v2/ad.php        the advertisement page (both panes; the page picks its block from the query)
    v2/update.php    the program update manifest (the release's files)
    v2/ravelin.php   the menu update manifest (the menu folder's files)
    p/ID-HASH.zip    template packages; p/ID-HASH.EXT their previews
    f/HASH/NAME      the update files (NAME.zip where the zipped file is smaller)
    e/NAME/v2/...    an edition's answers
Names of packages and files change with their content, so they can be cached for long.

The same input writes the same bytes: entries are ordered by name, every ZIP entry carries the
same time (SOURCE_DATE_EPOCH, else 2026-01-01 00:00), and nothing depends on the clock or on the
order a folder lists its names in.
"""

import hashlib
import html
import io
import os
import re
import shutil
import struct
import sys
import tempfile
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
EDITION_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$")
MODULE_SUFFIXES = (".exe", ".dll", ".scr")
# Files of a release that are never offered as updates: an installation's own settings (edition,
# server, publisher), its record of installed versions, and the templates (the version list
# offers those).
NEVER_UPDATED = {"edition.ini", "version.xml", "menu/version.xml"}
NEVER_UPDATED_FOLDERS = ("template/",)
# The program updater cannot replace its own running file: the new one goes beside it under this
# name, and the desktop host swaps it in at its next start.
SELF_UPDATE = {"renova.exe": "Renovalt.exe"}


class PublishError(Exception):
    pass


def fail(message):
    raise PublishError(message)


# ---------------------------------------------------------------------------------------------
# Reproducible ZIP archives


def zip_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    t = time.gmtime(int(epoch)) if epoch else time.struct_time((2026, 1, 1, 0, 0, 0, 3, 1, 0))
    return (max(t.tm_year, 1980), t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec & ~1)


def make_zip(entries):
    """entries: (name, bytes or None for a folder) in the order they are written."""
    out = io.BytesIO()
    stamp = zip_time()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # attributes as Windows keeps them
            if data is None:
                info.external_attr = 0x10  # folder
                info.compress_type = zipfile.ZIP_STORED
                z.writestr(info, b"")
                continue
            info.external_attr = 0x20  # archive
            packed = zlib.compress(data, 9)
            info.compress_type = zipfile.ZIP_DEFLATED if len(packed) - 6 < len(data) else zipfile.ZIP_STORED
            z.writestr(info, data, compress_type=info.compress_type, compresslevel=9)
    return out.getvalue()


def folder_entries(root, prefix):
    """A folder's tree as ZIP entries under prefix ("a/b/"): each folder before what it holds,
    names in byte order."""
    entries = []
    parts = prefix.strip("/").split("/")
    for i in range(len(parts)):
        entries.append(("/".join(parts[: i + 1]) + "/", None))

    def walk(folder, rel):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                entries.append((rel + name + "/", None))
                walk(path, rel + name + "/")
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    entries.append((rel + name, f.read()))

    walk(root, prefix)
    return entries


# ---------------------------------------------------------------------------------------------
# Inputs


def read_ini(path):
    """template.info: GBK as the programs write it (UTF-8 with a byte-order mark, or UTF-16, too)."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        text = raw.decode("utf-16")
    elif raw.startswith(b"\xef\xbb\xbf"):
        text = raw[3:].decode("utf-8")
    else:
        try:
            text = raw.decode("gbk")
        except UnicodeDecodeError:
            fail(f"{path}: not GBK text")
    values, section = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
        elif "=" in line and section == "template":
            key, value = line.split("=", 1)
            values.setdefault(key.strip().lower(), value.strip())
    return values


def leading_int(text):
    m = re.match(r"\s*[+-]?\d+", text or "")
    return int(m.group(0)) if m else 0


def find_templates(root):
    """Every folder under root holding a template.info, as (relative path, info)."""
    if not os.path.isdir(root):
        fail(f"no templates folder: {root}")
    found = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        if "template.info" in names:
            dirs[:] = []  # a template holds no further templates
            rel = os.path.relpath(folder, root).replace(os.sep, "/")
            if rel == ".":
                fail(f"{root} is a template itself; give the folder that holds the templates")
            info = read_ini(os.path.join(folder, "template.info"))
            t = {
                "folder": folder,
                "rel": rel,
                "id": leading_int(info.get("id")),
                "version": leading_int(info.get("version")),
                "name": info.get("name", ""),
                "preview": info.get("preview", "preview.jpg"),
            }
            if t["id"] <= 0 or t["version"] <= 0:
                fail(f"{folder}/template.info: ID and Version must be positive numbers")
            found.append(t)
    ids = {}
    for t in found:
        if t["id"] in ids:
            fail(f"template ID {t['id']} twice: {ids[t['id']]} and {t['rel']}")
        ids[t["id"]] = t["rel"]
    return sorted(found, key=lambda t: -t["id"])


def read_tree(source):
    """Every file under source by its path with forward slashes, in a sorted walk."""
    files = {}
    for folder, dirs, names in os.walk(source):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, source).replace(os.sep, "/")
            with open(path, "rb") as f:
                files[rel] = f.read()
    return files


def release_files(source, workdir):
    """The release's files as {path with forward slashes: bytes}, from its folder or its zip."""
    if os.path.isfile(source):
        folder = os.path.join(workdir, "release")
        with zipfile.ZipFile(source) as z:
            for info in z.infolist():
                name = info.filename.replace("\\", "/")
                if name.startswith("/") or re.match(r"^[A-Za-z]:", name) or ".." in name.split("/"):
                    fail(f"{source}: unsafe entry name {info.filename!r}")
                target = os.path.join(folder, *name.split("/"))
                if name.endswith("/"):
                    os.makedirs(target, exist_ok=True)
                    continue
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(z.read(info))
        source = folder
    if not os.path.isdir(source):
        fail(f"no release folder or zip: {source}")
    return read_tree(source)


def is_signed_module(data):
    """A PE file whose certificate table is not empty (an Authenticode signature)."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 > len(data) or data[pe : pe + 4] != b"PE\0\0":
        return False
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    entry = directories + 4 * 8  # the fifth directory: the certificate table
    if entry + 8 > len(data):
        return False
    offset, size = struct.unpack_from("<II", data, entry)
    return size > 0 and offset + size <= len(data)


# ---------------------------------------------------------------------------------------------
# Outputs


def content_name(data):
    return hashlib.sha256(data).hexdigest()[:20]


def xml_text(text):
    return html.escape(text, quote=False)


def format_size(n):
    for unit, step in (("MB", 1 << 20), ("KB", 1 << 10)):
        if n >= step:
            return f"{n / step:.1f} {unit}"
    return f"{n} 字节"


class Site:
    def __init__(self, out, base, pages, allow_unsigned):
        self.out, self.base, self.pages, self.allow_unsigned = out, base, pages, allow_unsigned
        self.written = {}

    def write(self, rel, data):
        if rel in self.written:
            if self.written[rel] != data:
                fail(f"two different files for {rel}")
            return
        self.written[rel] = data
        path = os.path.join(self.out, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def url(self, rel):
        return self.base + "/" + rel

    def page(self, name):
        path = os.path.join(self.pages, name)
        if not os.path.isfile(path):
            path = os.path.join(HERE, "pages", name)
        with open(path, encoding="utf-8") as f:
            return f.read()

    # Templates: packages, previews, the version list, the chooser and the advertisement page.
    def templates(self, v2, source):
        offers = []
        for t in find_templates(source):
            package = make_zip(folder_entries(t["folder"], t["rel"] + "/"))
            package_rel = f"p/{t['id']}-{content_name(package)}.zip"
            self.write(package_rel, package)
            preview_url = ""
            preview = os.path.join(t["folder"], *t["preview"].replace("\\", "/").split("/"))
            inside = os.path.realpath(preview).startswith(os.path.realpath(t["folder"]) + os.sep)
            if t["preview"] and inside and os.path.isfile(preview):
                with open(preview, "rb") as f:
                    picture = f.read()
                ext = os.path.splitext(preview)[1].lower() or ".jpg"
                preview_rel = f"p/{t['id']}-{content_name(picture)}{ext}"
                self.write(preview_rel, picture)
                preview_url = self.url(preview_rel)
            offers.append(dict(t, url=self.url(package_rel), size=len(package), preview_url=preview_url))

        lines = ['<?xml version="1.0" encoding="utf-8"?>', "<templates>"]
        for o in offers:
            lines.append(
                f"<template><id>{o['id']}</id><version>{o['version']}</version><name>{xml_text(o['name'])}</name>"
                f"<url>{xml_text(o['url'])}</url><size>{o['size']}</size></template>"
            )
        lines.append("</templates>")
        self.write(f"{v2}/version.php", ("\r\n".join(lines) + "\r\n").encode("utf-8"))

        cards = []
        for o in offers:
            name = html.escape(o["name"] or f"模板 {o['id']}")
            picture = (
                f'<img src="{html.escape(o["preview_url"])}" width="190" height="140" alt="">'
                if o["preview_url"]
                else '<span class="none">无预览</span>'
            )
            cards.append(
                f'<li><label><span class="pic">{picture}</span>'
                f'<input type="checkbox" name="t" value="{o["id"]}"> '
                f'<span class="name">{name}</span></label>'
                f'<span class="size">{format_size(o["size"])} · 版本 {o["version"]}</span>'
                f'<a class="get" href="{html.escape(o["url"])}">下载</a></li>'
            )
        chooser = self.page("template.html")
        chooser = chooser.replace("@@COUNT@@", str(len(offers))).replace("@@CARDS@@", "\n".join(cards))
        self.write(f"{v2}/template.php", chooser.encode("utf-8"))

        newest = "、".join(html.escape(o["name"]) for o in offers[:3] if o["name"])
        newest = "，最新：" + newest if newest else ""
        ad = self.page("ad.html").replace("@@COUNT@@", str(len(offers))).replace("@@NEWEST@@", newest)
        self.write(f"{v2}/ad.php", ad.encode("utf-8"))

    # A manifest of files: the release for the program updater, the menu folder for the menu one.
    def manifest(self, rel, files, version, renames):
        items = []
        for path in sorted(files):
            data = files[path]
            lower = path.lower()
            if path.lower().endswith(MODULE_SUFFIXES) and not self.allow_unsigned and not is_signed_module(data):
                fail(f"{path} is not signed: every client would refuse it (sign it, or --allow-unsigned)")
            name = path.rsplit("/", 1)[-1]
            offered = renames.get(lower, path)
            package = make_zip([(name, data)])
            if len(package) < len(data):
                body, file_rel, zipped = package, f"f/{content_name(package)}/{name}.zip", True
            else:
                body, file_rel, zipped = data, f"f/{content_name(data)}/{name}", False
            self.write(file_rel, body)
            items.append((offered.replace("/", "\\"), version, self.url(file_rel), zipped, len(body),
                          hashlib.md5(body).hexdigest()))
        items.sort(key=lambda i: i[0].encode("gbk"))
        lines = ['<?xml version="1.0" encoding="gb2312"?>', "<files>"]
        for path, ver, url, zipped, size, md5 in items:
            url_tag = '<url zip="true">' if zipped else "<url>"
            lines.append(
                f"<file><path>{xml_text(path)}</path><version>{xml_text(ver)}</version>"
                f"{url_tag}{xml_text(url)}</url><size>{size}</size><md5>{md5}</md5></file>"
            )
        lines.append("</files>")
        try:
            self.write(rel, ("\r\n".join(lines) + "\r\n").encode("gbk"))
        except UnicodeEncodeError:
            fail(f"{rel}: a path outside GBK, which the programs cannot name")
        return items


def local_manifest(items):
    """The version.xml an installation of this release carries, so it asks only for what changes."""
    lines = ['<?xml version="1.0" encoding="gb2312" standalone="yes" ?>', "<files>"]
    for path, ver, *_ in items:
        lines.append(f"    <file>\n        <path>{xml_text(path)}</path>\n        <version>{xml_text(ver)}</version>\n    </file>")
    lines.append("</files>")
    return ("\n".join(lines) + "\n").encode("gbk")


def update_files(files):
    out = {}
    for path, data in files.items():
        lower = path.lower()
        if lower in NEVER_UPDATED or lower.startswith(NEVER_UPDATED_FOLDERS):
            continue
        out[path] = data
    return out


def menu_files(source):
    if not os.path.isdir(source):
        fail(f"no menu folder: {source}")
    return {rel: data for rel, data in read_tree(source).items() if rel.lower() != "version.xml"}


# ---------------------------------------------------------------------------------------------


def parse_args(argv):
    scopes = [{"name": None}]
    general = {"pages": "", "allow_unsigned": False, "local_manifest": "", "out": "", "base": ""}
    scoped = {"--templates", "--release", "--menu", "--version", "--menu-version"}
    i = 0
    while i < len(argv):
        opt = argv[i]
        if opt in ("-h", "--help"):
            print(__doc__)
            sys.exit(0)
        if opt == "--allow-unsigned":
            general["allow_unsigned"] = True
            i += 1
            continue
        if i + 1 >= len(argv):
            fail(f"{opt} needs a value")
        value = argv[i + 1]
        i += 2
        if opt == "--edition":
            if not EDITION_NAME.match(value):
                fail(f"edition {value!r}: letters, digits, '_' and '-' only, beginning with a letter or digit")
            if any(s["name"] == value for s in scopes):
                fail(f"edition {value} twice")
            scopes.append({"name": value})
        elif opt in scoped:
            key = opt[2:].replace("-", "_")
            if key in scopes[-1]:
                fail(f"{opt} twice")
            scopes[-1][key] = value
        elif opt in ("--out", "--base", "--pages", "--local-manifest"):
            general[opt[2:].replace("-", "_")] = value
        else:
            fail(f"unknown option {opt}")
    default = scopes[0]
    for need in ("out", "base"):
        if not general[need]:
            fail(f"--{need} is needed")
    for need in ("templates", "release", "menu", "version"):
        if need not in default:
            fail(f"--{need} is needed for the default site")
    if not general["base"].startswith("http://"):
        fail("--base must begin with http://: the main program takes packages only from http:// addresses")
    general["base"] = general["base"].rstrip("/")
    return general, scopes


def prepare_out(out):
    if os.path.exists(out):
        if not os.path.isdir(out):
            fail(f"{out} is not a folder")
        if os.listdir(out) and not os.path.isfile(os.path.join(out, "v2", "version.php")):
            fail(f"{out} holds something other than a site; not replacing it")
        shutil.rmtree(out)
    os.makedirs(out)


def publish(argv):
    general, scopes = parse_args(argv)
    out = os.path.abspath(general["out"])
    prepare_out(out)
    site = Site(out, general["base"], general["pages"], general["allow_unsigned"])
    default = scopes[0]
    with tempfile.TemporaryDirectory() as work:
        releases = {}

        def release_of(source):
            if source not in releases:
                releases[source] = release_files(source, os.path.join(work, str(len(releases))))
            return releases[source]

        for scope in scopes:
            v2 = "v2" if scope["name"] is None else f"e/{scope['name']}/v2"
            version = scope.get("version", default["version"])
            if "templates" in scope:
                site.templates(v2, scope["templates"])
            if "release" in scope or ("version" in scope and scope["name"]):
                files = release_of(scope.get("release", default["release"]))
                items = site.manifest(f"{v2}/update.php", update_files(files), version, SELF_UPDATE)
                if scope["name"] is None and general["local_manifest"]:
                    with open(general["local_manifest"], "wb") as f:
                        f.write(local_manifest(items))
            if "menu" in scope or ("menu_version" in scope and scope["name"]):
                menu_version = scope.get("menu_version", default.get("menu_version", version))
                menu = menu_files(scope.get("menu", default["menu"]))
                release = update_files(release_of(scope.get("release", default["release"])))
                # Both updaters writing one file would undo each other's version of it.
                both = {p.lower() for p in menu} & {p.lower()[len("menu/"):] for p in release if p.lower().startswith("menu/")}
                if both:
                    fail(f"the release and the menu folder both hold Menu/{sorted(both)[0]}")
                site.manifest(f"{v2}/ravelin.php", menu, menu_version, {})
    print(f"publish: {len(site.written)} files in {out}")


if __name__ == "__main__":
    try:
        publish(sys.argv[1:])
    except PublishError as e:
        print(f"publish: {e}", file=sys.stderr)
        sys.exit(1)
