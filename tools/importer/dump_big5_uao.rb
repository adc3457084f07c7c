# Prints the Big5-UAO 2.50 decoding of Ruby's encoding tables (Debian package
# ruby3.1): "0xCODE 0xUNICODE" for every two-byte code that decodes to one
# character. Read by tools/multi_byte_recipes_traditional.py.
(0x81..0xFE).each do |lead|
  (0x40..0xFE).each do |trail|
    begin
      text = [lead, trail].pack("CC").force_encoding("Big5-UAO").encode("UTF-8")
    rescue EncodingError
      next
    end
    next unless text.length == 1
    printf("0x%02X%02X 0x%04X\n", lead, trail, text.ord)
  end
end
