{ Количество слов в строке: слово начинается там, где за пробелом идёт не пробел. }
program Words;
var
  S: string;
  I, Count: Integer;
begin
  Write('Строка: ');
  ReadLn(S);
  Count := 0;
  for I := 1 to Length(S) do
    if (S[I] <> ' ') and ((I = 1) or (S[I - 1] = ' ')) then
      Count := Count + 1;
  WriteLn('Слов: ', Count);
end.
