{ Таблица умножения: вложенные циклы for и форматированный вывод. }
program Table;
const
  N = 9;
var
  I, J: Integer;
begin
  for I := 1 to N do
  begin
    for J := 1 to N do
      Write(I * J:4);
    WriteLn;
  end;
end.
