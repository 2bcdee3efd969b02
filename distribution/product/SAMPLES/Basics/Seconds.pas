{ Время от начала суток в секундах переводится в часы, минуты и секунды. }
program Seconds;
var
  Total, H, M, S: Integer;
begin
  Write('Секунд от начала суток: ');
  ReadLn(Total);
  H := Total div 3600;
  M := Total mod 3600 div 60;
  S := Total mod 60;
  WriteLn(H, ':', M div 10, M mod 10, ':', S div 10, S mod 10);
end.
