/* Converts standard input to standard output between two charsets through
 * kelvo's iconv-compatible trio, as a program written against iconv(3)
 * does: iconv_transcode FROM TO. Characters the target lacks become its
 * replacement (//TRANSLIT); an invalid byte becomes "?". */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <kelvo/kelvo.h>

int main(int argc, char** argv) {
  char to[128], in[4096], out[4096], *p, *o;
  size_t kept = 0, got, left, room;
  kelvo_iconv_t cd;
  if (argc != 3) return fprintf(stderr, "usage: %s FROM TO\n", argv[0]), 2;
  snprintf(to, sizeof to, "%s//TRANSLIT", argv[2]);
  if ((cd = kelvo_iconv_open(to, argv[1])) == (kelvo_iconv_t)-1) return perror("kelvo_iconv_open"), 1;
  do {
    got = fread(in + kept, 1, sizeof in - kept, stdin);
    for (p = in, left = kept + got; left > 0;) {
      o = out, room = sizeof out;
      size_t r = kelvo_iconv(cd, &p, &left, &o, &room);
      fwrite(out, 1, (size_t)(o - out), stdout);
      if (r != (size_t)-1 || errno == E2BIG) continue;
      if (errno == EINVAL && got > 0) break; /* a cut character: read on */
      fputs("?", stdout), ++p, --left;       /* invalid, or cut at the end */
    }
    memmove(in, p, left);
    kept = left;
  } while (got > 0);
  o = out, room = sizeof out;
  kelvo_iconv(cd, NULL, NULL, &o, &room); /* back to the initial shift state */
  fwrite(out, 1, (size_t)(o - out), stdout);
  return kelvo_iconv_close(cd);
}
