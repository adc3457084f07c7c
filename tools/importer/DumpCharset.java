// Prints "0xBB 0xUUUU" for every byte a Java charset decodes to one character.
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.Charset;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;

public class DumpCharset {
  public static void main(String[] args) throws Exception {
    Charset cs = Charset.forName(args[0]);
    for (int b = 0; b < 256; b++) {
      CharsetDecoder dec = cs.newDecoder()
          .onMalformedInput(CodingErrorAction.REPORT)
          .onUnmappableCharacter(CodingErrorAction.REPORT);
      try {
        CharBuffer out = dec.decode(ByteBuffer.wrap(new byte[] {(byte) b}));
        if (out.length() == 1) System.out.printf("0x%02X 0x%04X%n", b, (int) out.charAt(0));
      } catch (java.nio.charset.CharacterCodingException e) {
        // undefined byte
      }
    }
  }
}
